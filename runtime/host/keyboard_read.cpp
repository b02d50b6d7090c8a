// read_key: the program thread's side of the key buffer.
#include "runtime/control/errors.h"
#include "runtime/control/threads.h"
#include "runtime/core/strings.h"
#include "runtime/host/keyboard.h"
#include "runtime/host/private/key_ring.h"

namespace rt {

string_desc* read_key() {
  if (pending_error.load() != 0) return string_new(0, true);  // the buffer stays untouched
  // A zero-length sleep gives the processor away, so a program polling for keys in a loop
  // leaves the other threads their share; read_key never waits for a key.
  sleep_ms(0);
  key_ring::key_pair pair{};
  if (!key_ring::pop(pair)) return string_new(0, true);
  // A character, or character 0 with no scan code, is one character; an extended key is
  // character 0 followed by its code.
  if (pair.character != 0 || pair.scan == 0) {
    string_desc* key = string_new(1, true);
    key->data[0] = pair.character;
    return key;
  }
  string_desc* key = string_new(2, true);
  key->data[0] = 0;
  key->data[1] = pair.scan;
  return key;
}

}  // namespace rt

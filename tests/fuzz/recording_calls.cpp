// The family of recorded sessions: the reader of recordings given random bytes and recordings
// damaged in every way (bytes flipped, cut short, lengthened, spliced, lengths and counts made
// hostile). A recording it accepts must hold what it says: runs of at least one read, times that
// never go back, and the same entries again when written anew and read back. A broken promise
// aborts, which the harness reports as a finding with the seed and the last calls.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_context.h"
#include "runtime/core/journal_format.h"

namespace fuzz {

namespace {

using rt::journal::entry_kind;

// A recording as a session writes it: a header and a few dozen reads of every kind.
std::string made_recording(hostile_values& values) {
  rt::journal::journal_encoder encoder;
  std::string command_line(static_cast<std::size_t>(values.between(0, 40)), 'a');
  encoder.begin({"skellwarden fuzz", command_line, static_cast<std::uint32_t>(values.next()),
                 static_cast<std::uint32_t>(values.between(0, 86399999))});
  std::uint64_t time_ms = 0;
  const int reads = static_cast<int>(values.between(0, 60));
  for (int i = 0; i < reads; ++i) {
    time_ms += static_cast<std::uint64_t>(values.between(0, 3)) == 0 ? 0 : values.between(0, 2000);
    switch (values.between(0, 4)) {
      case 0: encoder.add(entry_kind::clock, time_ms, time_ms); break;
      case 1: encoder.add(entry_kind::key, time_ms, rt::journal::no_key); break;
      case 2:
        encoder.add(
            entry_kind::key, time_ms,
            rt::journal::key_value(static_cast<std::uint8_t>(values.next()), static_cast<std::uint8_t>(values.next())));
        break;
      case 3: encoder.add(entry_kind::answer, time_ms, static_cast<std::uint64_t>(values.between(0, 3))); break;
      default: encoder.add_checkpoint(time_ms, values.next()); break;
    }
  }
  encoder.end(time_ms);
  return std::string(reinterpret_cast<const char*>(encoder.data()), encoder.size());
}

// Damages a recording in one of the ways a file goes wrong.
void damage(hostile_values& values, std::string& bytes) {
  if (bytes.empty()) return;
  const auto at = [&] {
    return static_cast<std::size_t>(values.between(0, static_cast<std::int64_t>(bytes.size()) - 1));
  };
  switch (values.between(0, 5)) {
    case 0: bytes[at()] = static_cast<char>(bytes[at()] ^ (1 << values.between(0, 7))); break;
    case 1: bytes.resize(at()); break;
    case 2:
      bytes.insert(at(), std::string(static_cast<std::size_t>(values.between(1, 8)), static_cast<char>(values.next())));
      break;
    case 3: bytes.erase(at(), static_cast<std::size_t>(values.between(1, 8))); break;
    case 4:  // a length, count or time of all ones
      for (int i = 0; i < 10 && !bytes.empty(); ++i) bytes[(at() + i) % bytes.size()] = static_cast<char>(0xFF);
      break;
    default: bytes[at()] = static_cast<char>(values.next()); break;
  }
}

[[noreturn]] void broken(const char* promise) {
  std::fprintf(stderr, "recording reader: %s\n", promise);
  std::abort();
}

// The reads a recording stands for, one by one (a run counted up to `most` reads), with the time
// of each; an empty key read's time is not kept, as the writer merges those across times.
struct read_one {
  entry_kind kind;
  std::uint64_t time_ms;
  std::uint64_t value;
  bool operator==(const read_one&) const = default;
};
constexpr std::uint64_t most = 4096;

std::vector<read_one> reads_of(const rt::journal::parsed_recording& parsed) {
  std::vector<read_one> reads;
  for (const rt::journal::entry& e : parsed.entries) {
    const bool empty_key = e.kind == entry_kind::key && e.value == rt::journal::no_key;
    for (std::uint64_t i = 0; i < e.count && i < most; ++i)
      reads.push_back({e.kind, empty_key ? 0 : e.time_ms, e.value});
  }
  return reads;
}

// What an accepted recording promises: runs of reads, times that never go back, and the same
// reads again when written anew and read back.
void check_accepted(const rt::journal::parsed_recording& parsed) {
  std::uint64_t time_ms = 0;
  rt::journal::journal_encoder encoder;
  encoder.begin(parsed.header);
  for (const rt::journal::entry& e : parsed.entries) {
    if (e.count < 1) broken("an accepted run of no reads");
    if (e.time_ms < time_ms) broken("an accepted time that goes back");
    time_ms = e.time_ms;
    if (e.kind == entry_kind::checkpoint) {
      encoder.add_checkpoint(e.time_ms, e.value);
      continue;
    }
    for (std::uint64_t i = 0; i < e.count && i < most; ++i) encoder.add(e.kind, e.time_ms, e.value);
  }
  encoder.end(time_ms);
  const std::string again(reinterpret_cast<const char*>(encoder.data()), encoder.size());
  const rt::journal::parsed_recording reread = rt::journal::parse_recording(again);
  if (!reread.ok) broken("an accepted recording, written again, is refused");
  if (reread.header.build != parsed.header.build || reread.header.command_line != parsed.header.command_line) {
    broken("an accepted recording's header changes when written again");
  }
  if (reads_of(reread) != reads_of(parsed)) broken("an accepted recording's reads change when written again");
}

}  // namespace

void recording_call(fuzz_context& c) {
  std::string bytes;
  const int kind = static_cast<int>(c.values.between(0, 3));
  if (kind == 0) {
    bytes.resize(static_cast<std::size_t>(c.values.between(0, 200)));
    for (char& b : bytes) b = static_cast<char>(c.values.next());
    if (c.values.chance(50)) bytes.replace(0, std::min<std::size_t>(8, bytes.size()), "SKELLREC");
  } else {
    bytes = made_recording(c.values);
    for (int i = 0; i < kind - 1; ++i) damage(c.values, bytes);
  }
  c.call(call_text("parse_recording", static_cast<long long>(bytes.size()), static_cast<long long>(kind)), [&] {
    const rt::journal::parsed_recording parsed = rt::journal::parse_recording(bytes);
    if (parsed.ok) {
      check_accepted(parsed);
    } else if (parsed.error.empty()) {
      broken("a refused recording without a reason");
    }
    if (kind == 1 && !parsed.ok) broken("an undamaged recording is refused");
  });
}

}  // namespace fuzz

/*
 * Supplies the operands that fuzzed calls work on and renders string operands for the log. The
 * choices come from the context's value generator and mix ordinary operands with extreme ones,
 * under caps on string length and count. Temporary strings are built over byte buffers stored in
 * the context, which have to outlive the call that uses them.
 */
#include "fuzz/fuzz_context.h"

#include <algorithm>

namespace fuzz {

namespace {

constexpr std::size_t string_variable_count = 8;

}  // namespace

rt::string_desc* fuzz_context::any_variable() {
  while (variables.size() < string_variable_count) variables.push_back(rt::string_new(0, false));
  rt::string_desc*& variable = variables[static_cast<std::size_t>(values.between(0, string_variable_count - 1))];
  if (variable->length > longest_string) {
    // Shortened the way the program would: by assigning a short value.
    rt::string_assign(variable, rt::string_from_text("short again"));
  }
  return variable;
}

rt::string_desc* fuzz_context::temporary_string(bool no_bell) {
  // The bytes go into the context first, because a literal is built on their data pointer and a
  // local string would be gone on return.
  literal_bytes.push_back(values.any_bytes(values.chance(10) ? 400 : 40, no_bell));
  const std::string& bytes = literal_bytes.back();
  if (values.chance(50)) return rt::string_from_literal(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  rt::string_desc* made = rt::string_new(static_cast<std::int32_t>(bytes.size()), true);
  std::copy(bytes.begin(), bytes.end(), made->data);
  return made;
}

std::int32_t fuzz_context::any_count() {
  const std::int32_t count = values.any_int();
  // Only the upper side is capped: 100000 becomes 34464, while 65536, zero and negative counts
  // stay as drawn.
  return count > largest_count ? count % largest_count : count;
}

int fuzz_context::any_handle() {
  if (!images.empty() && values.chance(50)) {
    return images[static_cast<std::size_t>(values.between(0, static_cast<std::int64_t>(images.size()) - 1))];
  }
  return values.chance(70) ? static_cast<int>(values.between(-3, 9)) : values.any_int();
}

std::string describe(const rt::string_desc* s) {
  if (s == nullptr) return "null";
  std::string text = "str[" + std::to_string(s->length) + "]\"";
  const std::string_view bytes = rt::string_view_of(s);
  for (std::size_t i = 0; i < bytes.size() && i < 12; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      // Four characters and the terminator fit here; byte 7 shows as \x07.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text + (bytes.size() > 12 ? "...\"" : "\"");
}

}  // namespace fuzz

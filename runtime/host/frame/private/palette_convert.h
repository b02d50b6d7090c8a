// Turning palette indices into 32-bit colours, a row of a palette page at a time: the frame
// composer's conversion. The vector forms handle 16 or 32 pixels per step when their indices are
// all below 16 (any 16-colour page, and the low colours of a 256-colour one); every other pixel
// goes through the plain table lookup, so the result is always colours[index[i]].
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::compose {

enum class conversion_form {
  plain,    // one table lookup per pixel
  ssse3,    // byte shuffles, 16 pixels per step (x86 with SSSE3)
  avx2,     // byte shuffles, 32 pixels per step (x86 with AVX2)
  simd128,  // byte swizzles, 32 pixels per step (WebAssembly built with SIMD128)
};

// Whether this processor has `form`.
bool conversion_form_available(conversion_form form);

// The fastest form this processor has.
conversion_form best_conversion_form();

// out[i] = colors[index[i]] for i < count; `colors` has 256 entries. Uses the best form.
void convert_indices(const std::uint8_t* index, std::uint32_t* out, std::size_t count, const std::uint32_t* colors);

// The same in a given form, which must be available (the tests compare every form with plain).
void convert_indices_as(conversion_form form, const std::uint8_t* index, std::uint32_t* out, std::size_t count,
                        const std::uint32_t* colors);

}  // namespace rt::compose

// Whether two byte ranges are equal: the frame composer's change checks. Natively this is the C
// library's memcmp, which is already vectorised; WebAssembly's C library compares byte by byte,
// so there the bytes are compared 16 at a time with SIMD128 (or 8 at a time without it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace rt::compose {

inline bool same_bytes(const void* a, const void* b, std::size_t count) {
#if defined(__wasm__)
  const auto* x = static_cast<const std::uint8_t*>(a);
  const auto* y = static_cast<const std::uint8_t*>(b);
  std::size_t i = 0;
#if defined(__wasm_simd128__)
  // Four vectors per step, combined before the one test, then single vectors.
  for (; i + 64 <= count; i += 64) {
    const v128_t e0 = wasm_i8x16_eq(wasm_v128_load(x + i), wasm_v128_load(y + i));
    const v128_t e1 = wasm_i8x16_eq(wasm_v128_load(x + i + 16), wasm_v128_load(y + i + 16));
    const v128_t e2 = wasm_i8x16_eq(wasm_v128_load(x + i + 32), wasm_v128_load(y + i + 32));
    const v128_t e3 = wasm_i8x16_eq(wasm_v128_load(x + i + 48), wasm_v128_load(y + i + 48));
    if (!wasm_i8x16_all_true(wasm_v128_and(wasm_v128_and(e0, e1), wasm_v128_and(e2, e3)))) return false;
  }
  for (; i + 16 <= count; i += 16) {
    if (!wasm_i8x16_all_true(wasm_i8x16_eq(wasm_v128_load(x + i), wasm_v128_load(y + i)))) return false;
  }
#endif
  for (; i + 8 <= count; i += 8) {
    std::uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    if (u != v) return false;
  }
  for (; i < count; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
#else
  return std::memcmp(a, b, count) == 0;
#endif
}

}  // namespace rt::compose

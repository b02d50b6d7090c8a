#include "runtime/host/frame/private/palette_convert.h"

#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace rt::compose {

namespace {

void convert_plain(const std::uint8_t* index, std::uint32_t* out, std::size_t count, const std::uint32_t* colors) {
  for (std::size_t i = 0; i < count; ++i) out[i] = colors[index[i]];
}

#if defined(__x86_64__) || defined(__i386__) || defined(__wasm_simd128__)

// The first 16 colours split into four tables of 16 bytes, one per byte of the colour word.
struct color_planes {
  alignas(16) std::uint8_t bytes[4][16];

  explicit color_planes(const std::uint32_t* colors) {
    for (int c = 0; c < 16; ++c)
      for (int b = 0; b < 4; ++b) bytes[b][c] = static_cast<std::uint8_t>(colors[c] >> (8 * b));
  }
};

#endif

#if defined(__x86_64__) || defined(__i386__)

// 16 pixels per step with byte shuffles: each index picks its colour's byte from each of the four
// tables, and the four byte vectors are interleaved back into 16 colour words. A step whose 16
// indices are not all below 16 is done by the plain lookup.
[[gnu::target("ssse3")]] void convert_ssse3(const std::uint8_t* index, std::uint32_t* out, std::size_t count,
                                            const std::uint32_t* colors) {
  const color_planes planes(colors);
  const __m128i plane0 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[0]));
  const __m128i plane1 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[1]));
  const __m128i plane2 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[2]));
  const __m128i plane3 = _mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[3]));
  const __m128i high_nibble = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i zero = _mm_setzero_si128();

  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(indices, high_nibble), zero)) != 0xFFFF) {
      convert_plain(index + i, out + i, 16, colors);
      continue;
    }
    const __m128i byte0 = _mm_shuffle_epi8(plane0, indices);
    const __m128i byte1 = _mm_shuffle_epi8(plane1, indices);
    const __m128i byte2 = _mm_shuffle_epi8(plane2, indices);
    const __m128i byte3 = _mm_shuffle_epi8(plane3, indices);
    const __m128i low01 = _mm_unpacklo_epi8(byte0, byte1);   // pixels 0-7, bytes 0 and 1
    const __m128i high01 = _mm_unpackhi_epi8(byte0, byte1);  // pixels 8-15
    const __m128i low23 = _mm_unpacklo_epi8(byte2, byte3);
    const __m128i high23 = _mm_unpackhi_epi8(byte2, byte3);
    __m128i* target = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(target, _mm_unpacklo_epi16(low01, low23));
    _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(low01, low23));
    _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(high01, high23));
    _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(high01, high23));
  }
  convert_plain(index + i, out + i, count - i, colors);
}

// The same with 32 pixels per step, the rest one by one. The shuffles and interleaves work within each 16-byte half,
// so the words come out as pixels 0-3 | 16-19, 4-7 | 20-23, 8-11 | 24-27, 12-15 | 28-31, and
// are put back in order by swapping halves before the stores.
[[gnu::target("avx2")]] void convert_avx2(const std::uint8_t* index, std::uint32_t* out, std::size_t count,
                                          const std::uint32_t* colors) {
  const color_planes planes(colors);
  const __m256i plane0 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[0])));
  const __m256i plane1 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[1])));
  const __m256i plane2 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[2])));
  const __m256i plane3 = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes.bytes[3])));
  const __m256i high_nibble = _mm256_set1_epi8(static_cast<char>(0xF0));
  const __m256i zero = _mm256_setzero_si256();

  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(indices, high_nibble), zero)) != -1) {
      for (std::size_t k = i; k < i + 32; ++k) out[k] = colors[index[k]];
      continue;
    }
    const __m256i byte0 = _mm256_shuffle_epi8(plane0, indices);
    const __m256i byte1 = _mm256_shuffle_epi8(plane1, indices);
    const __m256i byte2 = _mm256_shuffle_epi8(plane2, indices);
    const __m256i byte3 = _mm256_shuffle_epi8(plane3, indices);
    const __m256i low01 = _mm256_unpacklo_epi8(byte0, byte1);
    const __m256i high01 = _mm256_unpackhi_epi8(byte0, byte1);
    const __m256i low23 = _mm256_unpacklo_epi8(byte2, byte3);
    const __m256i high23 = _mm256_unpackhi_epi8(byte2, byte3);
    const __m256i a = _mm256_unpacklo_epi16(low01, low23);    // pixels 0-3 | 16-19
    const __m256i b = _mm256_unpackhi_epi16(low01, low23);    // 4-7 | 20-23
    const __m256i c = _mm256_unpacklo_epi16(high01, high23);  // 8-11 | 24-27
    const __m256i d = _mm256_unpackhi_epi16(high01, high23);  // 12-15 | 28-31
    __m256i* target = reinterpret_cast<__m256i*>(out + i);
    _mm256_storeu_si256(target, _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(c, d, 0x20));
    _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(a, b, 0x31));
    _mm256_storeu_si256(target + 3, _mm256_permute2x128_si256(c, d, 0x31));
  }
  for (; i < count; ++i) out[i] = colors[index[i]];
  // Leave no upper halves of the vector registers in use: code without AVX that runs next (the
  // plain loops, the C library) would otherwise pay for every instruction it runs.
  _mm256_zeroupper();
}

bool processor_has(const char* feature_name) {
  __builtin_cpu_init();
  const std::string_view name(feature_name);
  if (name == "avx2") return __builtin_cpu_supports("avx2") != 0;
  return __builtin_cpu_supports("ssse3") != 0;
}

#endif

#if defined(__wasm_simd128__)

// The SSSE3 form in WebAssembly SIMD128: the swizzle is the same 16-entry byte table lookup, and
// the interleaves are byte and half-word shuffles of two vectors. Steps take 32 pixels, two
// vectors of indices tested together, the rest one by one (in V8 this is faster than 16 per step).
void convert_simd128(const std::uint8_t* index, std::uint32_t* out, std::size_t count, const std::uint32_t* colors) {
  const color_planes planes(colors);
  // The tables go through memory: at -O3 the compiler otherwise builds them in vector registers
  // with narrowing instructions, and the loop below then runs about twice as slowly in V8.
  __asm__ volatile("" : : "r"(&planes) : "memory");
  const v128_t plane0 = wasm_v128_load(planes.bytes[0]);
  const v128_t plane1 = wasm_v128_load(planes.bytes[1]);
  const v128_t plane2 = wasm_v128_load(planes.bytes[2]);
  const v128_t plane3 = wasm_v128_load(planes.bytes[3]);
  const v128_t high_nibble = wasm_u8x16_splat(0xF0);
  const auto sixteen = [&](v128_t indices, std::uint32_t* target) {
    const v128_t byte0 = wasm_i8x16_swizzle(plane0, indices);
    const v128_t byte1 = wasm_i8x16_swizzle(plane1, indices);
    const v128_t byte2 = wasm_i8x16_swizzle(plane2, indices);
    const v128_t byte3 = wasm_i8x16_swizzle(plane3, indices);
    // pixels 0-7, bytes 0 and 1
    const v128_t low01 = wasm_i8x16_shuffle(byte0, byte1, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    // pixels 8-15
    const v128_t high01 =
        wasm_i8x16_shuffle(byte0, byte1, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t low23 = wasm_i8x16_shuffle(byte2, byte3, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t high23 =
        wasm_i8x16_shuffle(byte2, byte3, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    wasm_v128_store(target, wasm_i16x8_shuffle(low01, low23, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(target + 4, wasm_i16x8_shuffle(low01, low23, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(target + 8, wasm_i16x8_shuffle(high01, high23, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(target + 12, wasm_i16x8_shuffle(high01, high23, 4, 12, 5, 13, 6, 14, 7, 15));
  };

  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const v128_t first = wasm_v128_load(index + i);
    const v128_t second = wasm_v128_load(index + i + 16);
    if (wasm_v128_any_true(wasm_v128_and(wasm_v128_or(first, second), high_nibble))) {
      convert_plain(index + i, out + i, 32, colors);
      continue;
    }
    sixteen(first, out + i);
    sixteen(second, out + i + 16);
  }
  convert_plain(index + i, out + i, count - i, colors);
}

#endif

}  // namespace

bool conversion_form_available(conversion_form form) {
  switch (form) {
    case conversion_form::plain: return true;
#if defined(__x86_64__) || defined(__i386__)
    case conversion_form::ssse3: {
      static const bool has = processor_has("ssse3");
      return has;
    }
    case conversion_form::avx2: {
      static const bool has = processor_has("avx2") && processor_has("ssse3");
      return has;
    }
#endif
#if defined(__wasm_simd128__)
    case conversion_form::simd128: return true;
#endif
    default: return false;
  }
}

conversion_form best_conversion_form() {
  static const conversion_form best = conversion_form_available(conversion_form::avx2)      ? conversion_form::avx2
                                      : conversion_form_available(conversion_form::ssse3)   ? conversion_form::ssse3
                                      : conversion_form_available(conversion_form::simd128) ? conversion_form::simd128
                                                                                            : conversion_form::plain;
  return best;
}

void convert_indices_as(conversion_form form, const std::uint8_t* index, std::uint32_t* out, std::size_t count,
                        const std::uint32_t* colors) {
  switch (form) {
#if defined(__x86_64__) || defined(__i386__)
    case conversion_form::avx2: convert_avx2(index, out, count, colors); return;
    case conversion_form::ssse3: convert_ssse3(index, out, count, colors); return;
#endif
#if defined(__wasm_simd128__)
    case conversion_form::simd128: convert_simd128(index, out, count, colors); return;
#endif
    default: convert_plain(index, out, count, colors); return;
  }
}

void convert_indices(const std::uint8_t* index, std::uint32_t* out, std::size_t count, const std::uint32_t* colors) {
  convert_indices_as(best_conversion_form(), index, out, count, colors);
}

}  // namespace rt::compose

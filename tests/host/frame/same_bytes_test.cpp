// The composer's equal-bytes check against a byte-by-byte comparison: every length up to a few
// vectors and a word past them, from every start within a vector, equal and with one byte
// changed at the first, middle and last place (and, for the vector loops, in each of their parts).
#include "runtime/host/frame/private/same_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

TEST(SameBytes, MatchesAByteComparison) {
  constexpr std::size_t most = 67, starts = 17;
  std::vector<std::uint8_t> a(most + starts + 8), b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (std::size_t start_a = 0; start_a < starts; ++start_a) {
    for (std::size_t start_b : {start_a, (start_a + 5) % starts}) {
      for (std::size_t count = 0; count <= most; ++count) {
        // b holds a's bytes at its own start, with different bytes around them.
        for (std::uint8_t& x : b) x = 0xA5;
        for (std::size_t i = 0; i < count; ++i) b[start_b + i] = a[start_a + i];
        EXPECT_TRUE(rt::compose::same_bytes(a.data() + start_a, b.data() + start_b, count))
            << "equal, start " << start_a << "/" << start_b << " count " << count;
        if (count == 0) continue;
        const std::size_t places[] = {0, count / 2, count - 1, std::min<std::size_t>(16, count - 1),
                                      std::min<std::size_t>(48, count - 1)};
        for (std::size_t place : places) {
          for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            b[start_b + place] ^= flip;
            EXPECT_FALSE(rt::compose::same_bytes(a.data() + start_a, b.data() + start_b, count))
                << "byte " << place << " of " << count << " differs by " << int{flip} << ", start " << start_a << "/"
                << start_b;
            b[start_b + place] ^= flip;
          }
        }
      }
    }
  }
}

TEST(SameBytes, LongRangesDifferingAnywhere) {
  // Page-sized ranges, the composer's usual case: a difference every 61 bytes, in
  // every 64-byte step and tail, and in the last byte.
  const std::size_t lengths[] = {4000, 4096, 64000, 64007};
  for (std::size_t length : lengths) {
    std::vector<std::uint8_t> a(length);
    for (std::size_t i = 0; i < length; ++i) a[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    std::vector<std::uint8_t> b(a);
    EXPECT_TRUE(rt::compose::same_bytes(a.data(), b.data(), length)) << length;
    std::vector<std::size_t> places;
    for (std::size_t place = 0; place < length; place += 61) places.push_back(place);
    places.push_back(length - 1);
    for (std::size_t place : places) {
      b[place] ^= 0x10;
      ASSERT_FALSE(rt::compose::same_bytes(a.data(), b.data(), length)) << "byte " << place << " of " << length;
      b[place] ^= 0x10;
    }
  }
}

}  // namespace

// The frame composer's palette conversion: every vector form this processor has against the
// plain lookup, on rows of every length and start, with indices below 16 only and mixed with
// higher ones (which the vector forms hand to the plain lookup step by step).
#include "runtime/host/frame/private/palette_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using rt::compose::conversion_form;

TEST(PaletteConvert, EveryFormGivesThePlainLookup) {
  std::mt19937 random(99);
  std::vector<std::uint32_t> colors(256);
  for (std::uint32_t& c : colors) c = static_cast<std::uint32_t>(random());
  const struct {
    const char* name;
    conversion_form form;
  } forms[] = {
      {"ssse3", conversion_form::ssse3}, {"avx2", conversion_form::avx2}, {"simd128", conversion_form::simd128}};
  int tried = 0;
  for (const auto& f : forms) {
    if (!rt::compose::conversion_form_available(f.form)) continue;
    ++tried;
    for (int round = 0; round < 300; ++round) {
      const std::size_t start = random() % 37, count = random() % 700;
      // Indices: all below 16, or a few high ones among them, or anything.
      const int kind = round % 3;
      std::vector<std::uint8_t> index(start + count + 40);
      for (std::uint8_t& i : index) {
        i = static_cast<std::uint8_t>(kind == 2 ? random() % 256 : random() % 16);
        if (kind == 1 && random() % 50 == 0) i = static_cast<std::uint8_t>(16 + random() % 240);
      }
      std::vector<std::uint32_t> fast(start + count + 40, 0xDEADBEEFu), plain(fast);
      rt::compose::convert_indices_as(f.form, index.data() + start, fast.data() + start, count, colors.data());
      rt::compose::convert_indices_as(conversion_form::plain, index.data() + start, plain.data() + start, count,
                                      colors.data());
      ASSERT_EQ(fast, plain) << f.name << " round " << round << " start " << start << " count " << count;
    }
  }
  // The best form is one of those tried (or plain on a processor without them).
  const conversion_form best = rt::compose::best_conversion_form();
  EXPECT_TRUE(rt::compose::conversion_form_available(best));
  if (tried == 0) GTEST_SKIP() << "no vector form on this processor";
}

TEST(PaletteConvert, PlainIsTheTableLookup) {
  std::vector<std::uint32_t> colors(256);
  for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
  std::vector<std::uint8_t> index(256);
  for (int i = 0; i < 256; ++i) index[i] = static_cast<std::uint8_t>(255 - i);
  std::vector<std::uint32_t> out(256);
  rt::compose::convert_indices(index.data(), out.data(), out.size(), colors.data());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], colors[255 - i]) << i;
}

}  // namespace

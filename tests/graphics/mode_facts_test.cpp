#include "runtime/graphics/mode_facts.h"

#include <gtest/gtest.h>

namespace {

// Every mode's pixels go through as many palette entries as their bits tell apart, and never
// more than the 256 a palette holds: text cells (16 bits) and 32-bit pages keep 256.
TEST(PaletteEntries, EachModeShowsItsColoursThroughItsOwnEntries) {
  struct mode_entries {
    int mode;
    int entries;
  };
  const mode_entries table[] = {
      {0, 256}, {1, 4}, {2, 2}, {7, 16}, {8, 16}, {9, 16}, {10, 4}, {11, 2}, {12, 16}, {13, 256}, {256, 256}, {32, 256},
  };
  for (const mode_entries& row : table) {
    const rt::mode_facts* facts = rt::facts_of_mode(row.mode);
    ASSERT_NE(facts, nullptr) << "mode " << row.mode;
    EXPECT_EQ(rt::palette_entries(facts->color_bits), row.entries) << "mode " << row.mode;
  }
}

}  // namespace

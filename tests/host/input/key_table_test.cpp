// The translation table: the documented rows exactly, and the conventions every other row follows.
#include "runtime/host/input/key_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rt::key_table;

// An entry of 0 stands for no code. Since zero_then(0) is 0 as well, an expectation cannot tell
// character 0 followed by code 0 from an empty entry.
constexpr std::int32_t none = 0;
// Packs the two characters of an extended key into one entry, the low byte 0 and the code in the
// byte above it: zero_then(59) is 59 * 256 = 15104. A plain character stays below 256, so the two
// kinds cannot be confused for any code from 1 up.
constexpr std::int32_t zero_then(int code) { return code << 8; }

// One expected row. The index is the character code itself for character keys and 256 plus the
// extended code for the others, so F1 with code 59 stands at 315. The key text serves just to
// label a failure.
struct documented_row {
  const char* key;
  int row;
  int scan;
  std::int32_t plain, shift, ctrl, alt;
};

// Rows whose contents are fixed: the keys the game uses and the telling ones.
const documented_row documented_rows[] = {
    {"Backspace", 8, 14, 8, 8, 127, zero_then(14)},
    {"Tab", 9, 15, 9, zero_then(15), zero_then(148), none},
    {"Enter", 13, 28, 13, 13, 10, none},
    {"Escape", 27, 1, 27, 27, 27, none},
    {"Space", 32, 57, 32, 32, 32, none},
    {"a", 97, 30, 97, 97, 1, zero_then(30)},
    {"1", 49, 2, 49, 49, none, zero_then(120)},
    {"F1", 256 + 59, 59, zero_then(59), zero_then(84), zero_then(94), zero_then(104)},
    {"F10", 256 + 68, 68, zero_then(68), zero_then(93), zero_then(103), zero_then(113)},
    {"F11", 256 + 133, 87, zero_then(133), zero_then(133), zero_then(137), zero_then(139)},
    {"F12", 256 + 134, 88, zero_then(134), zero_then(134), zero_then(138), zero_then(140)},
    {"Home", 256 + 71, 71, zero_then(71), zero_then(71), zero_then(119), zero_then(151)},
    {"Up", 256 + 72, 72, zero_then(72), zero_then(72), zero_then(141), zero_then(152)},
    {"Page Up", 256 + 73, 73, zero_then(73), zero_then(73), zero_then(132), zero_then(153)},
    {"Left", 256 + 75, 75, zero_then(75), zero_then(75), zero_then(115), zero_then(155)},
    {"Right", 256 + 77, 77, zero_then(77), zero_then(77), zero_then(116), zero_then(157)},
    {"End", 256 + 79, 79, zero_then(79), zero_then(79), zero_then(117), zero_then(159)},
    {"Down", 256 + 80, 80, zero_then(80), zero_then(80), zero_then(145), zero_then(160)},
    {"Page Down", 256 + 81, 81, zero_then(81), zero_then(81), zero_then(118), zero_then(161)},
    {"Insert", 256 + 82, 82, zero_then(82), zero_then(82), zero_then(146), zero_then(162)},
    {"Delete", 256 + 83, 83, zero_then(83), zero_then(83), zero_then(147), zero_then(163)},
};

TEST(KeyTable, DocumentedRowsHoldTheirCodes) {
  for (const documented_row& expected : documented_rows) {
    SCOPED_TRACE(expected.key);
    const rt::key_table_row& row = key_table[expected.row];
    // EXPECT rather than ASSERT, so that one run reports each wrong column of each row instead of
    // stopping at the first.
    EXPECT_EQ(row[rt::key_column_scan], expected.scan);
    EXPECT_EQ(row[rt::key_column_plain], expected.plain);
    EXPECT_EQ(row[rt::key_column_shift], expected.shift);
    EXPECT_EQ(row[rt::key_column_ctrl], expected.ctrl);
    EXPECT_EQ(row[rt::key_column_alt], expected.alt);
  }
}

TEST(KeyTable, EveryRowNamesItsKeyValueAndLeavesTheSpareColumnsEmpty) {
  // 256 characters, 256 extended codes and 16 keypad keys make 528. This is an ASSERT because the
  // loop below indexes the table, and a shorter one would be read past its end.
  ASSERT_EQ(key_table.size(), 528u);
  for (int row = 0; row < rt::key_table_rows; ++row) {
    SCOPED_TRACE(row);
    // The three blocks number their keys differently. Row 97 has value 97, row 315 has (315 - 256)
    // * 256 = 15104, and row 520, the keypad's 8, has 100256 + 8 = 100264.
    std::int32_t expected_value = row < 256 ? row : row < 512 ? (row - 256) * 256 : 100256 + (row - 512);
    EXPECT_EQ(key_table[row][rt::key_column_value], expected_value);
    EXPECT_EQ(key_table[row][7], 0);
    EXPECT_EQ(key_table[row][8], 0);
    // Num Lock entries may be filled from row 512 on, where the keypad begins; a nonzero one in an
    // earlier row fails here.
    if (row < 512) {
      EXPECT_EQ(key_table[row][rt::key_column_num_lock], 0);
      EXPECT_EQ(key_table[row][rt::key_column_num_lock_shift], 0);
    }
  }
}

// Letters: the character itself with or without Shift, Ctrl gives 1..26 and Alt the letter's
// scan code, for both cases of the letter, on the keyboard's three letter rows.
TEST(KeyTable, LettersFollowTheKeyboardRows) {
  // Scan codes run on without a gap inside a row but jump between rows: the first ends at 25 and
  // the second begins at 30. So each row needs its own start, and the order of the letters in the
  // string matters: e, at index 2, gets 16 + 2 = 18.
  const struct {
    const char* letters;
    int first_scan;
  } keyboard_rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int letters_seen = 0;
  for (const auto& keyboard_row : keyboard_rows) {
    for (int i = 0; keyboard_row.letters[i] != 0; ++i) {
      const int lower = keyboard_row.letters[i];
      // In ASCII a capital lies 32 below its small letter, so 97 also gives 65. Both rows must
      // agree on scan, Ctrl and Alt.
      for (int letter : {lower, lower - 32}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(letter)));
        const rt::key_table_row& row = key_table[letter];
        EXPECT_EQ(row[rt::key_column_scan], keyboard_row.first_scan + i);
        EXPECT_EQ(row[rt::key_column_plain], letter);
        // The row is already chosen by the typed character, capital or small, so the Shift column
        // repeats it and does not change its case.
        EXPECT_EQ(row[rt::key_column_shift], letter);
        // Computed from the small letter for both cases: a gives 97 - 96 = 1 and z gives 122 - 96
        // = 26.
        EXPECT_EQ(row[rt::key_column_ctrl], lower - 96);
        EXPECT_EQ(row[rt::key_column_alt], zero_then(keyboard_row.first_scan + i));
      }
      ++letters_seen;
    }
  }
  // The rows hold 10, 9 and 7 letters; the total catches a letter dropped from the strings above,
  // which the loops alone would pass over.
  EXPECT_EQ(letters_seen, 26);
}

// The digit row: a digit and its shifted symbol share the key's scan code and Alt code 120..129;
// Ctrl gives a code only on 2 (character 0 then 3) and 6 (30).
TEST(KeyTable, DigitRowAndItsShiftedSymbols) {
  // The two strings are paired by position and follow the keyboard, not the numbers: 0 comes last,
  // with scan code 2 + 9 = 11 and Alt code 120 + 9 = 129.
  const char digits[] = "1234567890";
  const char symbols[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    for (int character : {static_cast<int>(digits[i]), static_cast<int>(symbols[i])}) {
      SCOPED_TRACE(std::string(1, static_cast<char>(character)));
      const rt::key_table_row& row = key_table[character];
      EXPECT_EQ(row[rt::key_column_scan], 2 + i);
      EXPECT_EQ(row[rt::key_column_plain], character);
      EXPECT_EQ(row[rt::key_column_shift], character);
      EXPECT_EQ(row[rt::key_column_alt], zero_then(120 + i));
      // Tests the digit even when the symbol's row is being checked, so @ is held to the same Ctrl
      // code as 2, and ^ to that of 6.
      const std::int32_t ctrl = digits[i] == '2' ? zero_then(3) : digits[i] == '6' ? 30 : none;
      EXPECT_EQ(row[rt::key_column_ctrl], ctrl);
    }
  }
}

TEST(KeyTable, PunctuationKeysAndCharactersWithoutAKey) {
  const struct {
    int character;
    int scan;
    std::int32_t ctrl;
  } punctuation[] = {
      {'-', 12, 31},   {'_', 12, 31},   {'=', 13, none}, {'+', 13, none},  // Alt: 130, 131 {'[', 26, 27},
      {'{', 26, 27},   {']', 27, 29},   {'}', 27, 29},   {';', 39, none}, {':', 39, none}, {'\'', 40, none},
      {'"', 40, none}, {'`', 41, none}, {'~', 41, none}, {'\\', 43, 28},  {'|', 43, 28},   {',', 51, none},
      {'<', 51, none}, {'.', 52, none}, {'>', 52, none}, {'/', 53, none}, {'?', 53, none}};
  for (const auto& key : punctuation) {
    SCOPED_TRACE(std::string(1, static_cast<char>(key.character)));
    const rt::key_table_row& row = key_table[key.character];
    EXPECT_EQ(row[rt::key_column_scan], key.scan);
    EXPECT_EQ(row[rt::key_column_plain], key.character);
    EXPECT_EQ(row[rt::key_column_shift], key.character);
    EXPECT_EQ(row[rt::key_column_ctrl], key.ctrl);
    // Scan codes 12 and 13 carry on the digit row's Alt codes after 129. Elsewhere the Alt code is
    // the scan code, so the semicolon gives zero_then(39).
    const int alt = key.scan == 12 ? 130 : key.scan == 13 ? 131 : key.scan;  // else the scan code
    EXPECT_EQ(row[rt::key_column_alt], zero_then(alt));
  }
  // Characters no key of the keyboard types have no scan code: they are buffered untranslated.
  for (int character : {0, 1, 10, 26, 127, 128, 200, 255}) {
    SCOPED_TRACE(character);
    // Some of these characters can still be produced, but from the Ctrl column of another row: 1
    // from a, 26 from z, 10 from Enter and 127 from Backspace.
    EXPECT_EQ(key_table[character][rt::key_column_scan], 0);
  }
}

// F2..F9 lie between F1 and F10 in steps of one in every column.
TEST(KeyTable, FunctionKeysStepTogether) {
  for (int f = 0; f < 10; ++f) {
    SCOPED_TRACE(f + 1);
    const rt::key_table_row& row = key_table[256 + 59 + f];
    // Key values step by 256 because the extended code sits in the second byte. F11 and F12 are
    // left out of this loop since their codes, 133 and 134, do not continue the series and differ
    // from their scan codes.
    EXPECT_EQ(row[rt::key_column_value], rt::key_f1 + f * 256);
    EXPECT_EQ(row[rt::key_column_scan], 59 + f);
    EXPECT_EQ(row[rt::key_column_plain], zero_then(59 + f));
    EXPECT_EQ(row[rt::key_column_shift], zero_then(84 + f));
    EXPECT_EQ(row[rt::key_column_ctrl], zero_then(94 + f));
    EXPECT_EQ(row[rt::key_column_alt], zero_then(104 + f));
  }
  // Extended codes no key produces translate nothing (their plain column is 0).
  for (int code : {0, 1, 15, 84, 100, 120, 200, 255}) {
    SCOPED_TRACE(code);
    // Several of these codes are results of other keys and not keys themselves: 15 is Shift+Tab,
    // 84 Shift+F1, 100 Ctrl+F7 and 120 Alt+1.
    EXPECT_EQ(key_table[256 + code][rt::key_column_plain], 0);
  }
}

// The keypad: editing keys without Num Lock (Shift gives the digit), digits with it (Shift gives
// the editing key); the operators and Enter give their characters either way.
TEST(KeyTable, KeypadRows) {
  // The index counts from row 512: the digits stand at their own number, then the point, the
  // operators and Enter up to 15, which is the last row, 527. Keypad / and Enter share scan codes
  // 53 and 28 with the main keys but differ under Alt, so they cannot share those keys' rows.
  const struct {
    const char* key;
    int index;
    int scan;
    std::int32_t plain, shift, ctrl, alt, num_lock, num_lock_shift;
  } keypad[] = {
      {"0", 0, 82, zero_then(82), '0', zero_then(146), none, '0', zero_then(82)},
      {"5", 5, 76, zero_then(76), '5', zero_then(143), none, '5', zero_then(76)},
      {"8", 8, 72, zero_then(72), '8', zero_then(141), none, '8', zero_then(72)},
      {".", 10, 83, zero_then(83), '.', zero_then(147), none, '.', zero_then(83)},
      {"/", 11, 53, '/', '/', zero_then(149), zero_then(164), '/', '/'},
      {"*", 12, 55, '*', '*', zero_then(150), zero_then(55), '*', '*'},
      {"-", 13, 74, '-', '-', zero_then(142), zero_then(74), '-', '-'},
      {"+", 14, 78, '+', '+', zero_then(144), zero_then(78), '+', '+'},
      {"Enter", 15, 28, 13, 13, 10, zero_then(166), 13, 13},
  };
  for (const auto& key : keypad) {
    SCOPED_TRACE(key.key);
    const rt::key_table_row& row = key_table[512 + key.index];
    EXPECT_EQ(row[rt::key_column_scan], key.scan);
    EXPECT_EQ(row[rt::key_column_plain], key.plain);
    EXPECT_EQ(row[rt::key_column_shift], key.shift);
    EXPECT_EQ(row[rt::key_column_ctrl], key.ctrl);
    EXPECT_EQ(row[rt::key_column_alt], key.alt);
    // For 8 the plain and Shift columns hold 72 * 256 = 18432 and the character 8, and the two Num
    // Lock columns hold the same pair the other way round.
    EXPECT_EQ(row[rt::key_column_num_lock], key.num_lock);
    EXPECT_EQ(row[rt::key_column_num_lock_shift], key.num_lock_shift);
  }
}

}  // namespace

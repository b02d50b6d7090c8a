/*
 * Holds the one table that describes the settings, and the lookups over it by name, by key and by
 * option. The table is fixed at compile time and its order is checked there, which lets row_of
 * index it directly instead of searching. The pointers, references and span handed out lead into
 * this static table, so callers may keep them.
 */
#include "runtime/process/setting_rows.h"

#include <algorithm>

namespace rt {

namespace {

// The kind decides which fields count: a whole number uses the range, word and unit, a folder uses
// default_shown. For window_scale the value 0 lies outside 1 to 64, so in the file only the word
// "desktop" gives it.
constexpr setting_row rows[] = {
    {
        .id = setting::window_scale,
        .key = "window_scale",
        .kind = setting_kind::whole_number,
        .lowest = 1,
        .highest = 64,  // the desktop's size limits it further when the window opens
        .word = "desktop",
        .unit = nullptr,
        .default_number = 0,  // the scale the desktop asks for
        .default_shown = nullptr,
        .option = "scale",
        .option_value = "N",
        .option_help = "open the window at N times the screen's size (1 up to what fits\n"
                       "the desktop); without it, the scale the desktop asks for\n"
                       "(Xft.dpi, GDK_SCALE)",
        .manual_heading = ".BR window_scale \" = \" \\fIN\\fR \" | \" desktop",
        .manual_text = "The window at\n"
                       ".I N\n"
                       "times the screen's size, {lowest} to {highest} as far as the desktop holds it; default\n"
                       ".BR desktop ,\n"
                       "the scale the desktop asks for.",
    },
    {
        .id = setting::full_screen,
        .key = "fullscreen",
        .kind = setting_kind::truth,
        .word = nullptr,
        .unit = nullptr,
        .default_number = 0,
        .default_shown = nullptr,
        .option = "fullscreen",
        .option_value = nullptr,
        .option_help = "start in full screen (the first step of Alt+Enter)",
        .manual_heading = ".BR fullscreen \" = \" true \" | \" false",
        .manual_text = "Start in full screen (also yes/no, on/off, 1/0); default false.",
    },
    {
        .id = setting::screenshot_directory,
        .key = "screenshot_dir",
        .kind = setting_kind::folder,
        .word = nullptr,
        .unit = nullptr,
        .default_shown = ".",  // the directory the game was started in
        .option = "screenshot-dir",
        .option_value = "DIR",
        .option_help = "save screenshots in DIR (an existing folder) instead of\n"
                       "the current directory",
        .manual_heading = ".BR screenshot_dir \" = \" \\fIDIR\\fR",
        .manual_text = "Save screenshots in\n"
                       ".IR DIR ,\n"
                       "an existing folder; default the directory the game was started in.",
    },
    {
        .id = setting::pad_dead_zone,
        .key = "pad_dead_zone",
        .kind = setting_kind::whole_number,
        .lowest = 0,
        .highest = 90,
        .word = nullptr,
        .unit = "per cent",
        .default_number = 25,
        .default_shown = nullptr,
        .option = nullptr,
        .option_value = nullptr,
        .option_help = nullptr,
        .manual_heading = ".BR pad_dead_zone \" = \" \\fIPERCENT\\fR",
        .manual_text = "The part of a pad's stick travel, {lowest} to {highest} per cent, that counts as no push; "
                       "default {default}.",
    },
};

// Each row stands at the place of its name, so that a value's slot is its row's.
constexpr bool rows_in_order() {
  // A setting added to the enum without a row, or a row without its count, ends here.
  if (std::size(rows) != setting_count) return false;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // With the first two rows swapped, rows[0].id would be 1 at place 0, and the build would stop.
    if (static_cast<std::size_t>(rows[i].id) != i) return false;
  }
  return true;
}
static_assert(rows_in_order(), "one row per setting, in the order of enum class setting");

}  // namespace

std::span<const setting_row> setting_rows() { return rows; }

// Right only because the assertion above holds; `id` must be one of the named settings, as the
// index is not checked.
const setting_row& row_of(setting id) { return rows[static_cast<std::size_t>(id)]; }

std::vector<const setting_row*> rows_with_options() {
  std::vector<const setting_row*> with_options;
  for (const setting_row& row : rows) {
    // pad_dead_zone has no option and is left out, since a null name could not be compared in the
    // sort below.
    if (row.option != nullptr) with_options.push_back(&row);
  }
  std::sort(with_options.begin(), with_options.end(), [](const setting_row* a, const setting_row* b) {
    // Compared as string views, because comparing the bare pointers would order addresses, not
    // names. The result is fullscreen, scale, screenshot-dir.
    return std::string_view(a->option) < std::string_view(b->option);
  });
  return with_options;
}

const setting_row* row_with_key(std::string_view key) {
  for (const setting_row& row : rows) {
    // Compares the characters exactly, case included: "Fullscreen" finds no row.
    if (key == row.key) return &row;
  }
  return nullptr;
}

}  // namespace rt

/*
 * Checks the way of a setting from the text of a settings file to the options the host runs with.
 * parse_settings turns text into values and a list of problems by line, merge_settings lays
 * options over those values and the built-in defaults while noting the source of each, and
 * options_with_settings puts the outcome back into the options. The other direction is covered by
 * format_settings and settings_text_with, whose text is parsed again to show that it reads back.
 * The tests pass strings and values in memory and open no settings file themselves.
 */
#include "runtime/process/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A setting's value as the file or an option gives it.
rt::setting_value given(int number) {
  rt::setting_value value;
  value.set = true;
  value.number = number;
  return value;
}

// The argument's type picks the overload: given(0) is an exact match for int, so it makes the
// number 0 and not a null text.
rt::setting_value given(const char* text) {
  rt::setting_value value;
  value.set = true;
  value.text = text;
  return value;
}

// One text and what parsing it must give. The marker -1 for an unset key cannot hide a real value,
// because the numbers accepted here start at 0: "desktop" gives scale 0, "off" gives 0 and a dead
// zone of 0 is valid.
struct parse_case {
  const char* name;
  // A std::string rather than a const char*, because some cases hold NUL bytes, and a plain C
  // string would end at the first of them.
  std::string text;
  // What the file gives: -1 for a key left unset.
  int window_scale;
  int full_screen;
  const char* screenshot_directory;  // nullptr: unset
  int pad_dead_zone;
  std::vector<int> problem_lines;  // the lines reported, in order
};

// A bad line costs only its own key, and the lines after it are still read. The exception is a
// repeated key: after "window_scale = 2", the line "window_scale = huge" leaves the key unset
// instead of bringing the 2 back.
TEST(Settings, FilesGiveTheirGoodKeysAndNameEveryBadLine) {
  using namespace std::string_literals;
  const parse_case cases[] = {
      {"empty", "", -1, -1, nullptr, -1, {}},
      {"every key",
       "window_scale = 2\nfullscreen = yes\nscreenshot_dir = /tmp/shots\npad_dead_zone = 30\n",
       2,
       1,
       "/tmp/shots",
       30,
       {}},
      {"comments, blanks, spaces, tabs and CR LF",
       "# mine\r\n\r\n  ; old\r\n\twindow_scale\t=\t3 \r\n",
       3,
       -1,
       nullptr,
       -1,
       {}},
      {"no line break at the end", "fullscreen=off", -1, 0, nullptr, -1, {}},
      {"desktop scale", "window_scale = desktop\n", 0, -1, nullptr, -1, {}},
      {"a folder with spaces and = inside", "screenshot_dir = /tmp/my shots=1\n", -1, -1, "/tmp/my shots=1", -1, {}},
      {"unknown key", "volume = 11\nfullscreen = true\n", -1, 1, nullptr, -1, {1}},
      {"key in another case", "Window_Scale = 2\n", -1, -1, nullptr, -1, {1}},
      {"section header", "[skellwarden]\nwindow_scale = 2\n", 2, -1, nullptr, -1, {1}},
      {"no equals sign", "fullscreen\n", -1, -1, nullptr, -1, {1}},
      {"scale zero", "window_scale = 0\n", -1, -1, nullptr, -1, {1}},
      {"scale too large", "window_scale = 65\n", -1, -1, nullptr, -1, {1}},
      {"scale negative", "window_scale = -2\n", -1, -1, nullptr, -1, {1}},
      {"scale with a fraction", "window_scale = 2.5\n", -1, -1, nullptr, -1, {1}},
      {"scale overflowing", "window_scale = 99999999999999999999\n", -1, -1, nullptr, -1, {1}},
      {"scale empty", "window_scale =\n", -1, -1, nullptr, -1, {1}},
      {"full screen maybe", "fullscreen = maybe\n", -1, -1, nullptr, -1, {1}},
      {"empty folder", "screenshot_dir = \n", -1, -1, nullptr, -1, {1}},
      {"dead zone above 90", "pad_dead_zone = 91\n", -1, -1, nullptr, -1, {1}},
      {"dead zone as a fraction", "pad_dead_zone = 0.2\n", -1, -1, nullptr, -1, {1}},
      {"dead zone zero", "pad_dead_zone = 0\n", -1, -1, nullptr, 0, {}},
      {"repeated key: the later line counts",
       "window_scale = 2\nwindow_scale = 3\nwindow_scale = 4\n",
       4,
       -1,
       nullptr,
       -1,
       {2, 3}},
      {"a bad later value falls back to the default",
       "window_scale = 2\nwindow_scale = huge\n",
       -1,
       -1,
       nullptr,
       -1,
       {2}},
      {"NUL bytes", "window_scale = 2\0\nfullscreen = true\n"s, -1, 1, nullptr, -1, {1}},
      {"escape sequences", "\x1b[31mfullscreen = true\n", -1, -1, nullptr, -1, {1}},
      {"binary junk",
       "\x7f"
       "ELF\x02\x01\x01\n\xff\xfe\x00\x01\nwindow_scale = 2\n"s,
       2,
       -1,
       nullptr,
       -1,
       {1, 2}},
      {"a line break inside a value", "screenshot_dir = /tmp/a\nb\n", -1, -1, "/tmp/a", -1, {2}},
  };
  for (const parse_case& c : cases) {
    const rt::parsed_settings parsed = rt::parse_settings(c.text);
    const rt::settings_values& v = parsed.values;
    const rt::setting_value& scale = v[rt::setting::window_scale];
    const rt::setting_value& full_screen = v[rt::setting::full_screen];
    const rt::setting_value& folder = v[rt::setting::screenshot_directory];
    const rt::setting_value& dead_zone = v[rt::setting::pad_dead_zone];
    // An unset key is folded to -1 before comparing, so a key wrongly set to 0 and a key left
    // unset give different results.
    EXPECT_EQ(scale.set ? scale.number : -1, c.window_scale) << c.name;
    EXPECT_EQ(full_screen.set ? full_screen.number : -1, c.full_screen) << c.name;
    // The flag is compared on its own because the text is looked at only when a folder is
    // expected; without this, a folder set by mistake would go unnoticed.
    EXPECT_EQ(folder.set, c.screenshot_directory != nullptr) << c.name;
    if (c.screenshot_directory != nullptr) {
      EXPECT_EQ(folder.text, c.screenshot_directory) << c.name;
    }
    EXPECT_EQ(dead_zone.set ? dead_zone.number : -1, c.pad_dead_zone) << c.name;
    // Comparing whole vectors checks the number of problems and their order as well as the lines,
    // so an extra or doubled report fails too.
    std::vector<int> lines;
    for (const rt::settings_problem& problem : parsed.problems) lines.push_back(problem.line);
    EXPECT_EQ(lines, c.problem_lines) << c.name;
  }
}

// Each value carries the line it came from, so that a check made after parsing can still point
// into the file.
TEST(Settings, TheLinesOfValuesCheckedLaterAreKept) {
  const rt::parsed_settings parsed =
      rt::parse_settings("# mine\nfullscreen = true\nwindow_scale = 9\n\nscreenshot_dir = /gone\n");
  EXPECT_EQ(parsed.values[rt::setting::window_scale].line, 3);
  EXPECT_EQ(parsed.values[rt::setting::screenshot_directory].line, 5);
  EXPECT_EQ(rt::parse_settings("fullscreen = true\n").values[rt::setting::window_scale].line, 0);
}

TEST(Settings, ProblemsQuoteTheFileSafelyAndShortly) {
  const std::string text = "\x1b]0;title\x07 = 1\nthis_key_is_far_too_long_to_be_shown_whole_on_a_line = 1\n";
  const rt::parsed_settings parsed = rt::parse_settings(text);
  // Stops the test here when the count is wrong, since problems[1] is read below.
  ASSERT_EQ(parsed.problems.size(), 2u);
  for (const rt::settings_problem& problem : parsed.problems) {
    // Lets through printable ASCII only, so the escape and bell bytes of the first line must not
    // reach the message. Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned
    // (above 0x7E).
    for (const char c : problem.text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << problem.text;
    EXPECT_LT(problem.text.size(), 100u) << problem.text;
  }
  // The quoted key is cut after 40 characters, at "who", and three dots mark the cut.
  EXPECT_EQ(rt::settings_problem_line("/home/me/.config/skellwarden/settings.ini", parsed.problems[1]),
            "/home/me/.config/skellwarden/settings.ini:2: unknown key "
            "'this_key_is_far_too_long_to_be_shown_who...'; it is ignored");
  EXPECT_EQ(rt::settings_problem_line("/s.ini", {0, "is a folder, not a file; the defaults are used"}),
            "/s.ini: is a folder, not a file; the defaults are used");
}

TEST(Settings, OptionsWinOverTheFileAndTheFileOverTheDefaults) {
  using rt::setting;
  rt::settings_values file;
  file[setting::window_scale] = given(3);
  file[setting::full_screen] = given(1);
  file[setting::screenshot_directory] = given("/from/file");
  file[setting::pad_dead_zone] = given(40);

  // With nothing given, the scale is 0, the same number "desktop" parses to. The folder stays
  // unset even as a default, so its readers must check the flag first.
  const rt::effective_settings defaults = rt::merge_settings({}, {});
  EXPECT_EQ(defaults[setting::window_scale].value.number, 0);
  EXPECT_EQ(defaults[setting::full_screen].value.number, 0);
  EXPECT_FALSE(defaults[setting::screenshot_directory].value.set);
  EXPECT_EQ(defaults[setting::pad_dead_zone].value.number, 25);
  for (const rt::effective_setting& each : defaults.settings) {
    EXPECT_EQ(each.source, rt::setting_source::built_in);
  }

  const rt::effective_settings from_file = rt::merge_settings(file, {});
  EXPECT_EQ(from_file[setting::window_scale].value.number, 3);
  EXPECT_EQ(from_file[setting::window_scale].source, rt::setting_source::file);
  EXPECT_EQ(from_file[setting::full_screen].value.number, 1);
  EXPECT_EQ(from_file[setting::full_screen].source, rt::setting_source::file);
  EXPECT_EQ(from_file[setting::screenshot_directory].value.text, "/from/file");
  EXPECT_EQ(from_file[setting::pad_dead_zone].value.number, 40);
  EXPECT_EQ(from_file[setting::pad_dead_zone].source, rt::setting_source::file);

  // Only two of the four settings are given as options, which shows that the merge decides key by
  // key and not for the whole set.
  rt::host_options options;
  options.settings[setting::window_scale] = given(2);
  options.settings[setting::screenshot_directory] = given("/from/option");
  options.recording = rt::session_recording::replay;
  options.recording_path = "run.rec";
  const rt::effective_settings both = rt::merge_settings(file, options);
  EXPECT_EQ(both[setting::window_scale].value.number, 2);
  EXPECT_EQ(both[setting::window_scale].source, rt::setting_source::option);
  EXPECT_EQ(both[setting::screenshot_directory].value.text, "/from/option");
  EXPECT_EQ(both[setting::screenshot_directory].source, rt::setting_source::option);
  EXPECT_EQ(both[setting::full_screen].value.number, 1);  // --fullscreen not given: the file's
  EXPECT_EQ(both[setting::full_screen].source, rt::setting_source::file);

  // The merged values go back into the options, so full screen is now set there although only the
  // file gave it.
  const rt::host_options merged = rt::options_with_settings(options, both);
  EXPECT_EQ(merged.settings[setting::window_scale].number, 2);
  EXPECT_EQ(merged.settings[setting::full_screen].number, 1);
  EXPECT_EQ(merged.settings[setting::screenshot_directory].text, "/from/option");
  EXPECT_EQ(merged.recording, rt::session_recording::replay);  // what is no setting stays
  EXPECT_EQ(merged.recording_path, "run.rec");
}

TEST(Settings, TheReportNamesTheFileAndEverySettingsSource) {
  rt::settings_values file;
  file[rt::setting::full_screen] = given(1);
  rt::host_options options;
  options.settings[rt::setting::window_scale] = given(2);
  // The whole text is compared, so order, key names and column padding are all fixed. Full screen
  // 1 is printed as true, and the folder that nobody set as a dot.
  EXPECT_EQ(rt::settings_report("/c/skellwarden/settings.ini", rt::merge_settings(file, options)),
            "settings file: /c/skellwarden/settings.ini\n"
            "window_scale = 2                 (option)\n"
            "fullscreen = true                (file)\n"
            "screenshot_dir = .               (default)\n"
            "pad_dead_zone = 25               (default)\n");
}

TEST(Settings, AWrittenFileReadsBackAsTheSameValues) {
  using rt::setting;
  rt::settings_values values;
  // Zeros are chosen on purpose here: a writer that took 0 for "not set" would drop these two
  // lines, and the set checks below would fail.
  values[setting::window_scale] = given(0);
  values[setting::full_screen] = given(0);
  values[setting::screenshot_directory] = given("/home/me/my shots");
  values[setting::pad_dead_zone] = given(12);
  const rt::parsed_settings back = rt::parse_settings(rt::format_settings(values));
  EXPECT_TRUE(back.problems.empty());
  EXPECT_TRUE(back.values[setting::window_scale].set);
  EXPECT_EQ(back.values[setting::window_scale].number, 0);
  EXPECT_TRUE(back.values[setting::full_screen].set);
  EXPECT_EQ(back.values[setting::full_screen].number, 0);
  EXPECT_EQ(back.values[setting::screenshot_directory].text, "/home/me/my shots");
  EXPECT_EQ(back.values[setting::pad_dead_zone].number, 12);

  // A folder whose name cannot be read back is left out rather than written as another line.
  values[setting::screenshot_directory] = given("/tmp/a\nwindow_scale = 9");
  const rt::parsed_settings guarded = rt::parse_settings(rt::format_settings(values));
  // Written as it stands, the folder would come back as "/tmp/a" followed by a second window_scale
  // line with 9. That would show up as a repeated key here, as a set folder, or as a scale other
  // than 0.
  EXPECT_TRUE(guarded.problems.empty());
  EXPECT_FALSE(guarded.values[setting::screenshot_directory].set);
  EXPECT_EQ(guarded.values[setting::window_scale].number, 0);
}

// The first folder counts only when it is absolute; unset, empty or relative, it gives way to
// .config under the home folder. A slash at its end is not doubled, so "/xdg" and "/xdg/" lead to
// the same place.
TEST(Settings, TheFileAndThePadMappingsLiveUnderAnAbsoluteConfigFolderOrHome) {
  struct path_case {
    const char* xdg;
    const char* home;
    const char* folder;  // of both files; null: neither has a place
  };
  const path_case cases[] = {
      {"/xdg", "/home/me", "/xdg/skellwarden/"},
      {"/xdg/", "/home/me", "/xdg/skellwarden/"},
      {nullptr, "/home/me", "/home/me/.config/skellwarden/"},
      {"", "/home/me", "/home/me/.config/skellwarden/"},
      {"relative/xdg", "/home/me", "/home/me/.config/skellwarden/"},
      {"/", "/home/me", "/skellwarden/"},
      {nullptr, nullptr, nullptr},
      {"relative", "", nullptr},
  };
  for (const path_case& c : cases) {
    const std::string folder = c.folder != nullptr ? c.folder : "";
    // Null pointers are replaced first, because building a std::string from one is undefined.
    const std::string where = std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)");
    EXPECT_EQ(rt::settings_file_path(c.xdg, c.home), c.folder ? folder + "settings.ini" : "") << where;
    EXPECT_EQ(rt::pad_mapping_file_path(c.xdg, c.home), c.folder ? folder + "gamecontrollerdb.txt" : "") << where;
  }
}

}  // namespace

namespace {

TEST(Settings, ARememberedChoiceReplacesItsKeysAndKeepsThePlayersOtherLines) {
  using rt::setting;
  rt::settings_values full_screen_off;
  full_screen_off[setting::full_screen] = given(0);
  rt::settings_values scale_three;
  scale_three[setting::window_scale] = given(3);
  struct rewrite_case {
    const char* name;
    std::string text;
    // A reference to one of the two sets above, which have to outlive the table.
    const rt::settings_values& changes;
    std::string expected;
  };
  const rewrite_case cases[] = {
      {"no file yet", "", full_screen_off,
       "# Settings of skellwarden, one \"key = value\" a line; options on the command line win over them.\n"
       "fullscreen = false\n"},
      {"the key replaced, comments and other keys kept",
       "# mine\nfullscreen = true\nscreenshot_dir = /tmp\nvolume = 3\n", full_screen_off,
       "# mine\nscreenshot_dir = /tmp\nvolume = 3\nfullscreen = false\n"},
      {"every line of the key goes, also a bad one", "fullscreen = yes\n  fullscreen=maybe\r\nwindow_scale = 2\n",
       full_screen_off, "window_scale = 2\nfullscreen = false\n"},
      {"a last line without its line break", "window_scale = 2", scale_three, "window_scale = 3\n"},
      {"keys that are not changed stay", "fullscreen = true\n# note\n", scale_three,
       "fullscreen = true\n# note\nwindow_scale = 3\n"},
  };
  for (const rewrite_case& c : cases) {
    const std::string rewritten = rt::settings_text_with(c.text, c.changes);
    EXPECT_EQ(rewritten, c.expected) << c.name;
    const rt::parsed_settings back = rt::parse_settings(rewritten);
    for (const setting id : {setting::full_screen, setting::window_scale}) {
      // Each case changes a single key; the other one may be missing from the text or hold the
      // player's own value, so it is not compared.
      if (!c.changes[id].set) continue;
      EXPECT_TRUE(back.values[id].set && back.values[id].number == c.changes[id].number) << c.name;
    }
  }
}

}  // namespace

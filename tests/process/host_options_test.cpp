/*
 * Feeds word lists to the command line parser and compares the outcome: the action, the settings
 * given, the arguments left for the program, and the error with its usage flag. The parse helper
 * turns a list into an argv as main receives it, and the tables then go through the actions run,
 * help, version, refuse and settings. Options end at the first program argument or at "--", so the
 * same word can be the host's before that point and the program's after it. The last tests cover
 * parser state carried between calls and the wording of the usage and version texts.
 */
#include "runtime/process/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/process/build_identity.h"
#include "runtime/process/usage_text.h"

namespace {

// Takes the words by value because argv needs writable strings and points straight into these;
// they stay alive until the parser has returned. The name put in front fills argv[0], so the first
// word of a case is argv[1].
rt::parsed_command_line parse(std::vector<std::string> words) {
  // This has to come before the pointers are taken: inserting moves the strings, and a short
  // string's characters can move with it.
  words.insert(words.begin(), "skellwarden");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // argv ends with a null pointer as in main. The count passed below comes from words, so it
  // leaves this entry out.
  argv.push_back(nullptr);
  return rt::parse_host_options(static_cast<int>(words.size()), argv.data());
}

// One accepted command line and what must come out of it. A setting that was not given is kept
// apart from one given with its default value, as the scale 1 case shows.
struct run_case {
  const char* name;
  std::vector<std::string> words;
  bool full_screen;
  int scale;                         // 0: not given, the desktop's scale
  const char* screenshot_directory;  // nullptr: not given
  // What is left for the program, in the order typed, with the host's options and the first "--"
  // gone.
  std::vector<std::string> program_arguments;
};

TEST(HostOptions, HostOptionsAreTakenOutAndTheProgramArgumentsKeptInOrder) {
  const run_case cases[] = {
      {"nothing", {}, false, 0, nullptr, {}},
      {"program arguments only", {"level", "3"}, false, 0, nullptr, {"level", "3"}},
      {"full screen", {"--fullscreen"}, true, 0, nullptr, {}},
      {"an abbreviation", {"--full"}, true, 0, nullptr, {}},
      {"abbreviations that tell two options apart", {"--sca", "2", "--scr=shots"}, false, 2, "shots", {}},
      {"scale as a separate value", {"--scale", "2"}, false, 2, nullptr, {}},
      {"scale after an equals sign", {"--scale=3"}, false, 3, nullptr, {}},
      {"scale 1 given: not the desktop's", {"--scale=1"}, false, 1, nullptr, {}},
      {"the largest scale on the command line", {"--scale=64"}, false, 64, nullptr, {}},
      {"the last scale wins", {"--scale=2", "--scale", "4"}, false, 4, nullptr, {}},
      {"screenshot folder", {"--screenshot-dir", "/tmp/shots"}, false, 0, "/tmp/shots", {}},
      {"screenshot folder after an equals sign", {"--screenshot-dir=shots"}, false, 0, "shots", {}},
      {"options then program arguments", {"--fullscreen", "--scale", "2", "a", "b"}, true, 2, nullptr, {"a", "b"}},
      {"the first program argument ends the options",
       {"a", "--fullscreen", "--bogus"},
       false,
       0,
       nullptr,
       {"a", "--fullscreen", "--bogus"}},
      {"-- ends the options and is dropped", {"--scale=2", "--", "-x", "--help"}, false, 2, nullptr, {"-x", "--help"}},
      {"only the first -- is dropped", {"--", "--"}, false, 0, nullptr, {"--"}},
      {"a lone - is a program argument", {"-", "x"}, false, 0, nullptr, {"-", "x"}},
      {"the chain hand-over tag is a program argument",
       {"(unique-tag:=/@*$+-)/tmp/f"},
       false,
       0,
       nullptr,
       {"(unique-tag:=/@*$+-)/tmp/f"}},
  };
  for (const run_case& c : cases) {
    const rt::parsed_command_line parsed = parse(c.words);
    // The parser's error is printed with the name, so a case refused by mistake shows the reason.
    EXPECT_EQ(parsed.action, rt::host_action::run) << c.name << ": " << parsed.error;
    const rt::settings_values& given = parsed.options.settings;
    // Full screen counts as on when it is both set and 1; an unset value's number is not relied
    // on.
    EXPECT_EQ(given[rt::setting::full_screen].set && given[rt::setting::full_screen].number == 1, c.full_screen)
        << c.name;
    // 0 can stand for "not given" because the accepted scales run from 1 to 64, so no given scale
    // is mistaken for it.
    EXPECT_EQ(given[rt::setting::window_scale].set ? given[rt::setting::window_scale].number : 0, c.scale) << c.name;
    EXPECT_EQ(given[rt::setting::screenshot_directory].set, c.screenshot_directory != nullptr) << c.name;
    // The text is compared only where a folder is expected, since a null pointer is no string to
    // compare with.
    if (c.screenshot_directory != nullptr) {
      EXPECT_EQ(given[rt::setting::screenshot_directory].text, c.screenshot_directory) << c.name;
    }
    EXPECT_EQ(parsed.program_arguments, c.program_arguments) << c.name;
  }
}

TEST(HostOptions, HelpAndVersionAreAskedForWhereverTheyStandAmongTheOptions) {
  // The first request wins: "--help --version" shows help and the reverse shows the version. A
  // request also beats a bad scale value on either side of it, so "--scale x --version" is no
  // error.
  const std::pair<std::vector<std::string>, rt::host_action> cases[] = {
      {{"--help"}, rt::host_action::show_help},
      {{"-h"}, rt::host_action::show_help},
      {{"--he"}, rt::host_action::show_help},
      {{"--fullscreen", "--help"}, rt::host_action::show_help},
      {{"--version"}, rt::host_action::show_version},
      {{"--scale=2", "--version", "game-argument"}, rt::host_action::show_version},
      {{"--help", "--version"}, rt::host_action::show_help},
      {{"--version", "--help"}, rt::host_action::show_version},
      // Help goes before checking an option's value.
      {{"--help", "--scale=0"}, rt::host_action::show_help},
      {{"--scale", "x", "--version"}, rt::host_action::show_version},
      // After the options they are the program's.
      {{"game-argument", "--version"}, rt::host_action::run},
      {{"--", "--help"}, rt::host_action::run},
  };
  for (const auto& [words, action] : cases) {
    EXPECT_EQ(parse(words).action, action) << ::testing::PrintToString(words);
  }
}

TEST(HostOptions, ABadOptionIsRefusedWithOneLineNamingIt) {
  // A refused command line and its exact error. Whether the usage is shown too is worked out from
  // the error text in the loop instead of being listed here.
  struct refusal_case {
    std::vector<std::string> words;
    const char* error;
  };
  // The error names the option without the value attached to it, so "--bogus=4" is reported as
  // '--bogus'. A word after "--scale" is its value even with a dash in front: "-2" is a number out
  // of range, not an unknown option. An empty value after the equals sign is a bad value, while no
  // word at all is a missing one.
  const refusal_case cases[] = {
      {{"--bogus"}, "skellwarden: unrecognised option '--bogus'"},
      {{"--bogus=4", "x"}, "skellwarden: unrecognised option '--bogus'"},
      {{"-x"}, "skellwarden: unrecognised option '-x'"},
      {{"--fullscreen", "-q"}, "skellwarden: unrecognised option '-q'"},
      {{"--s", "2"}, "skellwarden: option '--s' is ambiguous: it could be --scale or --screenshot-dir"},
      {{"--sc=2"}, "skellwarden: option '--sc' is ambiguous: it could be --scale or --screenshot-dir"},
      {{"--fullscreen", "--s"}, "skellwarden: option '--s' is ambiguous: it could be --scale or --screenshot-dir"},
      // --help or --version beside a misused option: the misused option is reported.
      {{"--help", "--bogus"}, "skellwarden: unrecognised option '--bogus'"},
      {{"--bogus", "--help"}, "skellwarden: unrecognised option '--bogus'"},
      {{"-h", "-x"}, "skellwarden: unrecognised option '-x'"},
      {{"--version", "--s"}, "skellwarden: option '--s' is ambiguous: it could be --scale or --screenshot-dir"},
      {{"--help", "--scale"}, "skellwarden: option '--scale' needs a value"},
      {{"--version", "--fullscreen=1"}, "skellwarden: option '--fullscreen' takes no value"},
      {{"--scale"}, "skellwarden: option '--scale' needs a value"},
      {{"--screenshot-dir"}, "skellwarden: option '--screenshot-dir' needs a value"},
      {{"--help=yes"}, "skellwarden: option '--help' takes no value"},
      {{"--fullscreen=1"}, "skellwarden: option '--fullscreen' takes no value"},
      {{"--scale=0"}, "skellwarden: --scale needs a whole number from 1 to 64, not '0'"},
      {{"--scale", "65"}, "skellwarden: --scale needs a whole number from 1 to 64, not '65'"},
      {{"--scale", "-2"}, "skellwarden: --scale needs a whole number from 1 to 64, not '-2'"},
      {{"--scale", "2x"}, "skellwarden: --scale needs a whole number from 1 to 64, not '2x'"},
      {{"--scale", " 2"}, "skellwarden: --scale needs a whole number from 1 to 64, not ' 2'"},
      {{"--scale="}, "skellwarden: --scale needs a whole number from 1 to 64, not ''"},
      {{"--scale", "99999999999999999999"},
       "skellwarden: --scale needs a whole number from 1 to 64, not '99999999999999999999'"},
  };
  for (const refusal_case& c : cases) {
    const rt::parsed_command_line parsed = parse(c.words);
    EXPECT_EQ(parsed.action, rt::host_action::refuse) << ::testing::PrintToString(c.words);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.words);
    // Some errors repeat what was typed, so the one-line rule is checked on the parser's text
    // itself.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "not one line: " << parsed.error;
    // A misused option is shown the usage; a bad scale value gets its one line alone.
    const bool bad_scale_value = std::string(c.error).find("--scale needs a whole number") != std::string::npos;
    // A bad scale value is a well-formed option with a wrong number, so showing the usage would
    // not help; an unknown, ambiguous or misused option does get it.
    EXPECT_EQ(parsed.show_usage, !bad_scale_value) << ::testing::PrintToString(c.words);
    // A refusal hands nothing on, even where a program argument was typed, as the x after
    // "--bogus=4".
    EXPECT_TRUE(parsed.program_arguments.empty());
  }
}

// The first request wins here as well: "--settings --help" shows the settings and "--version
// --settings" the version. A misused option still beats the request, and after a program argument
// the word belongs to the program.
TEST(HostOptions, SettingsIsAskedForOnlyWrittenWhole) {
  struct settings_case {
    std::vector<std::string> words;
    rt::host_action action;
    // Empty where the line is accepted, so the loop also checks that no error text comes with a
    // good action.
    const char* error;
  };
  const settings_case cases[] = {
      {{"--settings"}, rt::host_action::show_settings, ""},
      {{"--scale=2", "--settings"}, rt::host_action::show_settings, ""},
      {{"--settings", "--help"}, rt::host_action::show_settings, ""},
      {{"--version", "--settings"}, rt::host_action::show_version, ""},
      {{"game-argument", "--settings"}, rt::host_action::run, ""},
      // Its abbreviations are no option: they would take "--s" from --scale and --screenshot-dir.
      {{"--set"}, rt::host_action::refuse, "skellwarden: unrecognised option '--set'"},
      {{"--settings=1"}, rt::host_action::refuse, "skellwarden: option '--settings' takes no value"},
      {{"--settings", "--bogus"}, rt::host_action::refuse, "skellwarden: unrecognised option '--bogus'"},
  };
  for (const settings_case& c : cases) {
    const rt::parsed_command_line parsed = parse(c.words);
    EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.words);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.words);
  }
  // Although its abbreviations are refused, the option itself is listed in the usage.
  EXPECT_NE(rt::usage_text().find("--settings"), std::string::npos);
}

TEST(HostOptions, ASecondParseStartsAfresh) {
  // getopt_long keeps its place between calls; each parse resets it.
  EXPECT_EQ(parse({"--bogus"}).action, rt::host_action::refuse);
  // The parse before this one stopped at an error. Had its place been kept, the scan would start
  // too far on, and "--scale" or its value could be missed or end up among the program arguments.
  EXPECT_EQ(parse({"--scale", "2", "a"}).program_arguments, std::vector<std::string>{"a"});
  EXPECT_EQ(parse({"-x"}).action, rt::host_action::refuse);
  // The refusal just before must not spoil this parse, which has to find its option at the first
  // word again.
  EXPECT_EQ(parse({"--fullscreen"}).options.settings[rt::setting::full_screen].number, 1);
}

TEST(HostOptions, TheUsageNamesEveryOptionAndBothScreenshotKeysAndTheVersionTheBuild) {
  const std::string usage = rt::usage_text();
  // rfind with position 0 can match at the start alone, so this tests how the text begins.
  EXPECT_EQ(usage.rfind("usage: skellwarden ", 0), 0u) << usage;
  // The two spaces after "--" pick out the entry for the bare "--"; without them the start of any
  // long option would match.
  for (const char* option : {"--help", "--version", "--fullscreen", "--scale N", "--screenshot-dir DIR", "--  ",
                             "Print Screen", "Shift+F12"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The whole line is compared, so the newline at its end is part of the result.
  EXPECT_EQ(rt::version_line(), std::string("skellwarden ") + SKELL_TEST_VERSION + "\n");
}

}  // namespace

#include "runtime/process/setting_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/process/host_options.h"
#include "runtime/process/settings.h"
#include "runtime/process/usage_text.h"

namespace {

// A value of the row other than its default, as the file writes it.
std::string other_than_default(const rt::setting_row& row) {
  switch (row.kind) {
    case rt::setting_kind::whole_number:
      return std::to_string(row.default_number == row.highest ? row.lowest : row.highest);
    case rt::setting_kind::truth: return row.default_number != 0 ? "false" : "true";
    case rt::setting_kind::folder: return "/tmp/somewhere else";
  }
  return "";
}

rt::parsed_command_line parse(std::vector<std::string> words) {
  words.insert(words.begin(), "skellwarden");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return rt::parse_host_options(static_cast<int>(words.size()), argv.data());
}

// Every row is read, reported, written back and rewritten, and its option parsed and shown in
// the usage, by walking the rows: a consumer that names settings one by one misses a new row.
TEST(SettingRows, EveryRowReachesEveryConsumer) {
  const std::string usage = rt::usage_text();
  for (const rt::setting_row& row : rt::setting_rows()) {
    const std::string value = other_than_default(row);
    const std::string line = std::string(row.key) + " = " + value + "\n";
    SCOPED_TRACE(line);

    // The reader takes it, and the report shows it as the file's.
    const rt::parsed_settings parsed = rt::parse_settings("# mine\n" + line);
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_TRUE(parsed.values[row.id].set);
    EXPECT_EQ(rt::setting_value_text(row, parsed.values[row.id]), value);
    const std::string report = rt::settings_report("/s.ini", rt::merge_settings(parsed.values, {}));
    const std::size_t shown = report.find('\n' + line.substr(0, line.size() - 1) + ' ');
    ASSERT_NE(shown, std::string::npos) << report;
    const std::string shown_line = report.substr(shown + 1, report.find('\n', shown + 1) - shown - 1);
    EXPECT_EQ(shown_line.substr(shown_line.size() - 7), " (file)") << report;

    // The writer gives the same line, and the rewriter replaces the player's line with it.
    EXPECT_NE(rt::format_settings(parsed.values).find("\n" + line), std::string::npos);
    EXPECT_EQ(rt::settings_text_with("# mine\n" + std::string(row.key) + " = junk\nother = 1\n", parsed.values),
              "# mine\nother = 1\n" + line);

    // A bad value is named on its line and the default holds.
    const rt::parsed_settings bad = rt::parse_settings(std::string(row.key) + " = \n");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0].text.rfind(row.key, 0), 0u) << bad.problems[0].text;
    EXPECT_FALSE(bad.values[row.id].set);

    // Its option, where it has one, is parsed into the same value and shown in the usage.
    if (row.option == nullptr) continue;
    std::vector<std::string> words = {std::string("--") + row.option};
    if (row.option_value != nullptr) words.push_back(value);
    const rt::parsed_command_line given = parse(words);
    ASSERT_EQ(given.action, rt::host_action::run) << given.error;
    EXPECT_EQ(rt::setting_value_text(row, given.options.settings[row.id]), value);
    EXPECT_NE(rt::usage_line().find(" [--" + std::string(row.option)), std::string::npos);
    EXPECT_NE(usage.find("\n      --" + std::string(row.option)), std::string::npos);
  }
}

}  // namespace

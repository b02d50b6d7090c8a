/*
 * Checks the settings folder's path by changing the environment variables it is read from, with
 * one table of cases for Windows and another for other systems. Each row sets its variables
 * through scoped_environment, asks settings_folder again and gets the old values back at the end
 * of the loop's body, so an answer remembered from an earlier row would fail.
 */
#include "runtime/os/settings_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets or removes an environment variable for one case and puts the old value back after.
class scoped_environment {
 public:
  // Keeps the name's pointer, not a copy, so the name must outlive the object; the cases pass
  // literals.
  scoped_environment(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied before the change, because a later setenv can invalidate the text getenv points to.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~scoped_environment() { set(old_); }

 private:
  void set(const std::optional<std::string>& value) {
#ifdef _WIN32
    // The wide environment, which the folder is read from: a UTF-8 value as the system keeps it.
    const auto wide = [](const std::string& text) {
      return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    };
    // An empty value removes the variable here, so on Windows empty and unset are the same.
    _wputenv_s(wide(name_).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

#ifdef _WIN32

// A backslash already at the end is not doubled, which also keeps the drive root "D:\" right.
// Without APPDATA the answer is empty.
TEST(OsSettingsFolder, IsTheRoamingApplicationDataFolders) {
  const struct {
    std::optional<std::string> app_data;
    std::string folder;
  } cases[] = {
      {"C:\\Users\\me\\AppData\\Roaming", "C:\\Users\\me\\AppData\\Roaming\\skellwarden"},
      {"C:\\Users\\me\\AppData\\Roaming\\", "C:\\Users\\me\\AppData\\Roaming\\skellwarden"},
      {"C:\\Users\\Jürgen\\AppData\\Roaming", "C:\\Users\\Jürgen\\AppData\\Roaming\\skellwarden"},
      {"D:\\", "D:\\skellwarden"},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    scoped_environment app_data("APPDATA", c.app_data);
    EXPECT_EQ(rt::os::settings_folder(), c.folder) << c.app_data.value_or("(unset)");
  }
  EXPECT_EQ(rt::os::folder_separator(), '\\');
}

#else

// An XDG_CONFIG_HOME that is relative, empty or unset gives way to HOME with /.config added.
// Trailing slashes are dropped, so "/" gives "/skellwarden" and not "//skellwarden". With HOME
// empty or unset too, the answer is empty.
TEST(OsSettingsFolder, FollowsXdgConfigHomeThenHome) {
  const struct {
    std::optional<std::string> xdg_config_home, home;
    std::string folder;
  } cases[] = {
      {"/xdg", "/home/me", "/xdg/skellwarden"},
      {"/xdg///", "/home/me", "/xdg/skellwarden"},
      {"/", "/home/me", "/skellwarden"},
      {"relative/xdg", "/home/me", "/home/me/.config/skellwarden"},
      {"", "/home/me", "/home/me/.config/skellwarden"},
      {std::nullopt, "/home/me", "/home/me/.config/skellwarden"},
      {std::nullopt, "", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    scoped_environment xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    scoped_environment home("HOME", c.home);
    EXPECT_EQ(rt::os::settings_folder(), c.folder)
        << c.xdg_config_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  EXPECT_EQ(rt::os::folder_separator(), '/');
}

#endif

}  // namespace

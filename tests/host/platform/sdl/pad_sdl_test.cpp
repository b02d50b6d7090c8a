// SDL's game controllers as keys, with SDL's virtual joysticks for pads (no hardware, no
// window): buttons and the stick reach the key buffer as the keys they stand for, a pad unplugged
// lets go of what it held, two pads play at once, and the player's mapping file is read.
#include "runtime/host/platform/sdl/pad_sdl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "host/platform/sdl/virtual_pad.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/window/display_host.h"
#include "runtime/process/settings.h"
#include "support/temporary_files.h"

namespace {

using test_support::virtual_pad;

class SdlPads : public keyboard_fixture {
 protected:
  void SetUp() override {
    keyboard_fixture::SetUp();
    mark_ = rt::temporaries_mark();
    rt::pad_options options;
    options.dead_zone_percent = 25;
    options.mapping_file = mapping_file_.empty() ? nullptr : mapping_file_.c_str();
    rt::set_pad_options(options);
    ASSERT_TRUE(rt::open_sdl_pads()) << SDL_GetError();
  }
  void TearDown() override {
    rt::close_sdl_pads();
    rt::set_pad_options({});
    rt::release_temporaries(mark_);
    keyboard_fixture::TearDown();
  }

  // Lets SDL turn the virtual pads' changes into events and hands every one to the pads.
  static void pump() {
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) rt::handle_sdl_pad_event(event, now_ms);
  }

  static inline std::uint64_t now_ms = 1000;
  std::string mapping_file_;
  std::size_t mark_ = 0;
};

std::string extended(std::int32_t key) { return "0+" + std::to_string(key / 256); }

TEST_F(SdlPads, ButtonsGiveTheKeysTheyStandFor) {
  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  const struct {
    SDL_GameControllerButton button;
    std::vector<std::string> keys;
    std::int32_t held;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {" "}, 32},
      {SDL_CONTROLLER_BUTTON_B, {"\x1b"}, 27},
      {SDL_CONTROLLER_BUTTON_START, {"\r"}, 13},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {extended(rt::key_up)}, rt::key_up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {extended(rt::key_down)}, rt::key_down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {extended(rt::key_left)}, rt::key_left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {extended(rt::key_right)}, rt::key_right},
      {SDL_CONTROLLER_BUTTON_X, {}, 0},
      {SDL_CONTROLLER_BUTTON_BACK, {}, 0},
  };
  for (const auto& c : cases) {
    pad.button(c.button, true);
    pump();
    EXPECT_EQ(buffered(), c.keys) << SDL_GameControllerGetStringForButton(c.button);
    EXPECT_EQ(rt::is_key_down(c.held), c.held != 0 ? 1 : 0) << SDL_GameControllerGetStringForButton(c.button);
    pad.button(c.button, false);
    pump();
    EXPECT_EQ(rt::is_key_down(c.held), 0) << SDL_GameControllerGetStringForButton(c.button);
  }
}

TEST_F(SdlPads, BackAndStartTogetherAreCtrlBreak) {
  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  pad.button(SDL_CONTROLLER_BUTTON_BACK, true);
  pump();
  EXPECT_EQ(rt::exit_requested.load(), 0);
  pad.button(SDL_CONTROLLER_BUTTON_START, true);
  pump();
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_TRUE(buffered().empty());  // no Enter
}

TEST_F(SdlPads, TheStickIsTheArrowsPastItsDeadZone) {
  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 5000);  // inside 25 per cent
  pump();
  EXPECT_TRUE(buffered().empty());
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  pump();
  EXPECT_EQ(buffered(), (std::vector<std::string>{extended(rt::key_left), extended(rt::key_down)}));
  EXPECT_EQ(rt::is_key_down(rt::key_left), 1);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pump();
  EXPECT_EQ(rt::is_key_down(rt::key_left), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_down), 1);
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000);  // the right stick gives nothing
  pump();
  EXPECT_TRUE(buffered().empty());
}

TEST_F(SdlPads, AHeldControlRepeatsOnTheLoopsClock) {
  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  now_ms = 5000;
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  pump();
  EXPECT_EQ(rt::repeat_sdl_pad_keys(5000), 500);
  EXPECT_EQ(rt::repeat_sdl_pad_keys(5499), 1);
  EXPECT_EQ(buffered().size(), 1u);
  EXPECT_EQ(rt::repeat_sdl_pad_keys(5500), 33);
  EXPECT_EQ(rt::repeat_sdl_pad_keys(5533), 33);
  EXPECT_EQ(buffered(), (std::vector<std::string>{extended(rt::key_right), extended(rt::key_right)}));
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  pump();
  EXPECT_EQ(rt::repeat_sdl_pad_keys(6000), -1);
  EXPECT_TRUE(buffered().empty());
}

TEST_F(SdlPads, AnUnpluggedPadLetsGoAndTwoPadsPlayAtOnce) {
  virtual_pad first;
  virtual_pad second;
  ASSERT_TRUE(first.ok() && second.ok()) << SDL_GetError();
  pump();
  first.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  second.button(SDL_CONTROLLER_BUTTON_A, true);
  pump();
  std::vector<std::string> both = buffered();  // SDL reports the two pads in an order of its own
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<std::string>{" ", extended(rt::key_left)}));
  EXPECT_EQ(rt::is_key_down(rt::key_left), 1);
  EXPECT_EQ(rt::is_key_down(32), 1);
  first.unplug();
  pump();
  EXPECT_EQ(rt::is_key_down(rt::key_left), 0);
  EXPECT_EQ(rt::is_key_down(32), 1);  // the second pad still holds A
  second.button(SDL_CONTROLLER_BUTTON_A, false);
  pump();
  EXPECT_EQ(rt::is_key_down(32), 0);
  // A pad plugged in while the game runs plays at once.
  virtual_pad third;
  ASSERT_TRUE(third.ok()) << SDL_GetError();
  pump();
  third.button(SDL_CONTROLLER_BUTTON_B, true);
  pump();
  EXPECT_EQ(buffered(), std::vector<std::string>{"\x1b"});
}

TEST_F(SdlPads, APadUnpluggedLetsGoOfItsKeysEvenWhenSdlReportsNoRelease) {
  // SDL lets go of a pad's buttons itself as it goes; with those releases lost on the way, the
  // pad's removal alone must let go of what it held.
  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  pump();
  EXPECT_EQ(rt::is_key_down(rt::key_up), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_right), 1);
  SDL_EventState(SDL_CONTROLLERBUTTONUP, SDL_IGNORE);
  SDL_EventState(SDL_CONTROLLERAXISMOTION, SDL_IGNORE);
  pad.unplug();
  pump();
  SDL_EventState(SDL_CONTROLLERBUTTONUP, SDL_ENABLE);
  SDL_EventState(SDL_CONTROLLERAXISMOTION, SDL_ENABLE);
  EXPECT_EQ(rt::is_key_down(rt::key_up), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_right), 0);
  EXPECT_EQ(rt::repeat_sdl_pad_keys(now_ms + 10'000), -1);
}

TEST_F(SdlPads, APadBeyondTheSlotsPlaysOnceASlotIsFree) {
  std::vector<std::unique_ptr<virtual_pad>> plugged;
  for (int i = 0; i <= rt::sdl_pad_slots; ++i) {
    plugged.push_back(std::make_unique<virtual_pad>());
    ASSERT_TRUE(plugged.back()->ok()) << SDL_GetError();
    pump();
  }
  virtual_pad& beyond = *plugged.back();
  beyond.button(SDL_CONTROLLER_BUTTON_A, true);
  pump();
  EXPECT_TRUE(buffered().empty()) << "a pad beyond the slots played";
  beyond.button(SDL_CONTROLLER_BUTTON_A, false);
  pump();
  plugged.front()->unplug();
  pump();
  beyond.button(SDL_CONTROLLER_BUTTON_B, true);
  pump();
  EXPECT_EQ(buffered(), std::vector<std::string>{"\x1b"});
}

// The name SDL's mapping for `guid` gives the pad, or "(none)".
std::string mapping_name(const char* guid) {
  char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
  if (mapping == nullptr) return "(none)";
  std::string text = mapping;
  SDL_free(mapping);
  const std::size_t first = text.find(',');
  return text.substr(first + 1, text.find(',', first + 1) - first - 1);
}

TEST_F(SdlPads, MappingsComeFromSdlThenTheEnvironmentThenThePlayersFile) {
  // Pads of SDL's own database; SDL's virtual pads take mappings of their own, so the order is
  // seen in the mappings SDL holds once the pads are open.
  const char* in_all_three = "030000005e0400008e02000010010000";  // SDL's "X360 Controller"
  const char* in_the_environment = "03000000aaaa0000bbbb000000010000";
  const char* in_the_file = "03000000cccc0000dddd000000010000";
  const char* in_sdl_alone = "030000005e0400000e00000000010000";  // "Microsoft SideWinder"
  const std::string sdl_name = mapping_name(in_sdl_alone);
  ASSERT_NE(sdl_name, "(none)") << "SDL's database lacks the pad this case relies on";

  test_support::scratch_folder folder("pad-mappings");
  const std::string file = (folder.path() / "gamecontrollerdb.txt").string();
  std::ofstream(file) << "# the player's own\n"
                      << in_all_three << ",from the file,a:b1,b:b0,platform:Linux,\n"
                      << in_the_file << ",only in the file,a:b0,platform:Linux,\n";
  rt::close_sdl_pads();
  setenv("SDL_GAMECONTROLLERCONFIG",
         (std::string(in_all_three) + ",from the environment,a:b0,platform:Linux,\n" + in_the_environment +
          ",only in the environment,a:b0,platform:Linux,")
             .c_str(),
         1);
  rt::pad_options options;
  options.mapping_file = file.c_str();
  rt::set_pad_options(options);
  ASSERT_TRUE(rt::open_sdl_pads());
  unsetenv("SDL_GAMECONTROLLERCONFIG");

  EXPECT_EQ(mapping_name(in_all_three), "from the file");
  EXPECT_EQ(mapping_name(in_the_environment), "only in the environment");
  EXPECT_EQ(mapping_name(in_the_file), "only in the file");
  EXPECT_EQ(mapping_name(in_sdl_alone), sdl_name);
}

// The GUID SDL gives the test's virtual pads, as SDL writes it.
std::string virtual_pad_guid() {
  virtual_pad pad;
  return pad.ok() ? pad.guid() : "";
}

TEST_F(SdlPads, ThePlayersMappingFileInTheConfigFolderRulesThePadFromItsFirstPress) {
  const std::string guid = virtual_pad_guid();
  ASSERT_EQ(guid.size(), 32u) << SDL_GetError();
  // SDL's community database writes a GUID with its bytes 2 and 3, a check sum of the pad's name,
  // cleared; SDL itself reports them.
  std::string database_guid = guid;
  database_guid.replace(4, 4, "0000");

  test_support::scratch_folder config("pad-config");
  std::filesystem::create_directory(config.path() / "skellwarden");
  const char* was = std::getenv("XDG_CONFIG_HOME");
  const std::string xdg_before = was != nullptr ? was : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::string file = rt::pad_mapping_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  EXPECT_EQ(file, (config.path() / "skellwarden" / "gamecontrollerdb.txt").string());

  // A line written with the sum keeps it as its crc field, a number whose low byte comes first in
  // the GUID.
  const std::string sum_field = "crc:" + guid.substr(6, 2) + guid.substr(4, 2) + ",";

  const struct {
    const char* form;
    std::string guid;
    const char* line_end;
    std::string sum_kept;  // in the mapping SDL holds; empty: none
  } cases[] = {
      {"the GUID as SDL reports it", guid, ",\n", sum_field},
      {"the GUID as SDL reports it, a line of another system", guid, "\r\n", sum_field},
      {"the GUID as SDL's database writes it", database_guid, ",\n", ""},
  };
  for (const auto& c : cases) {
    // The pad's buttons 0 and 1, SDL's A and B without this file, swapped.
    std::ofstream(file) << "# mine\n"
                        << c.guid << ",swapped pad,a:b1,b:b0,back:b4,start:b6,dpup:b11,dpdown:b12,dpleft:b13,"
                        << "dpright:b14,leftx:a0,lefty:a1,platform:Linux" << c.line_end;
    rt::close_sdl_pads();
    rt::display_host_options host;  // as start-up gives them
    host.pad_mapping_file = file;
    rt::set_display_host_options(host);
    ASSERT_TRUE(rt::open_sdl_pads());
    EXPECT_EQ(mapping_name(database_guid.c_str()), "swapped pad") << c.form << ": not in before a pad opens";
    char* held = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(database_guid.c_str()));
    const std::string mapping = held != nullptr ? held : "";
    SDL_free(held);
    EXPECT_EQ(mapping.find("crc:") != std::string::npos, !c.sum_kept.empty()) << mapping;
    if (!c.sum_kept.empty()) {
      EXPECT_NE(mapping.find(c.sum_kept), std::string::npos) << c.sum_kept << " in " << mapping;
    }

    virtual_pad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pump();
    pad.button(0, true);
    pump();
    EXPECT_EQ(buffered(), std::vector<std::string>{"\x1b"}) << c.form;
    pad.button(0, false);
    pad.button(1, true);
    pump();
    EXPECT_EQ(buffered(), std::vector<std::string>{" "}) << c.form;
  }
  if (was != nullptr) {
    setenv("XDG_CONFIG_HOME", xdg_before.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(SdlPads, AMappingFileThatCannotBeTakenGetsOneLineAndSdlsMappingsServe) {
  test_support::scratch_folder folder("pad-mappings-bad");
  const std::string in_place_folder = (folder.path() / "gamecontrollerdb.txt").string();
  std::filesystem::create_directory(in_place_folder);
  const std::string missing = (folder.path() / "none.txt").string();
  const struct {
    const std::string& path;
    const char* line;  // what standard error gets; empty: nothing
  } cases[] = {
      {in_place_folder, ": no regular file of at most 4194304 bytes; SDL's pad mappings are used\n"},
      {missing, ""},
  };
  for (const auto& c : cases) {
    rt::close_sdl_pads();
    rt::pad_options options;
    options.mapping_file = c.path.c_str();
    rt::set_pad_options(options);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(rt::open_sdl_pads());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, *c.line != '\0' ? c.path + c.line : std::string()) << c.path;
    virtual_pad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pump();
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_EQ(buffered(), std::vector<std::string>{" "}) << c.path;
  }
}

}  // namespace

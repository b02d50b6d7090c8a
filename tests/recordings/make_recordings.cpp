// Writes the recorded sessions kept as regression fixtures: a game won through all three stages,
// a game lost, and the short game of the README's clip, each from the title to the end of the
// program. Every key goes in through the
// headless harness and every frame's time through its clock, so a replay meets the same inputs.
//
// The won game is planned on the play model (play_model.h) from the state the game starts in,
// and each frame the running game's state is compared with the model's; a difference ends the
// tool with a message, since the plan no longer fits the game.
//
// Usage: make_recordings FOLDER   (writes FOLDER/won_game.rec, FOLDER/lost_game.rec and
// FOLDER/short_game.rec, the short game of the README's clip)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/main_flow.h"
#include "recordings/play_model.h"
#include "recordings/route_search.h"
#include "runtime/host/input/key_table.h"
#include "support/headless_program.h"

namespace {

using recordings::play_key;
using recordings::play_state;
using test_support::headless_program;

struct script_failure {
  std::string what;
};

void require(bool holds, const std::string& what) {
  if (!holds) throw script_failure{what};
}

std::int32_t key_value(play_key key) {
  switch (key) {
    case play_key::left: return rt::key_left;
    case play_key::right: return rt::key_right;
    case play_key::faster: return rt::key_up;
    case play_key::slower: return rt::key_down;
    case play_key::jump: return ' ';
    case play_key::none: break;
  }
  return 0;
}

const char* key_name(play_key key) {
  static const char* const names[] = {"none", "left", "right", "faster", "slower", "jump"};
  return names[static_cast<int>(key)];
}

// The game's state as the model follows it; the program must be frozen.
play_state read_play_state() {
  play_state s;
  s.track_pos = game::track_pos;
  s.run_speed = game::run_speed;
  s.player_x1 = static_cast<std::int32_t>(game::player_x(1));
  s.player_y1 = static_cast<std::int32_t>(game::player_y(1));
  s.jump_base_y = static_cast<std::int32_t>(game::jump_base_y);
  s.jump_forbidden = game::on_ground == "n";
  s.stage = static_cast<std::int32_t>(game::stage_number);
  return s;
}

std::string describe(const play_state& s) {
  char line[200];
  std::snprintf(line, sizeof line, "stage %d pos %.7g speed %.7g x1 %d y1 %d base %d %s%s", s.stage,
                double(s.track_pos), double(s.run_speed), s.player_x1, s.player_y1, s.jump_base_y,
                s.going_up ? "rising " : "", s.jump_forbidden ? "no-jump" : "may-jump");
  return line;
}

// Whether the game's blocks of the stage being played are the model's; the program must be frozen.
bool blocks_match(const recordings::stage_blocks& blocks, int stage) {
  for (int slice = 0; slice <= game::last_slice; ++slice) {
    for (int tier = 1; tier <= 4; ++tier) {
      for (int lane = 1; lane <= 5; ++lane) {
        const bool real = game::track_grid(slice, tier, lane) == game::block_cell;
        if (real != blocks.blocked(stage, slice, tier, lane)) return false;
      }
    }
  }
  return true;
}

// Compares the frozen game with the model after a frame. The game is held before its stage loop
// runs, so the model's stage change is made on the game's values before comparing.
void check_against_model(const recordings::stage_blocks& blocks, const play_state& model, std::size_t frame) {
  play_state real = read_play_state();
  const int stage_played = real.stage;
  require(blocks_match(blocks, stage_played),
          "the blocks of stage " + std::to_string(stage_played) + " differ from the model's");
  recordings::change_stage(real);
  real.going_up = model.going_up;  // not a global of the game: followed through the heights
  const bool same = real.track_pos == model.track_pos && real.run_speed == model.run_speed &&
                    real.player_x1 == model.player_x1 && real.player_y1 == model.player_y1 &&
                    real.jump_base_y == model.jump_base_y && real.jump_forbidden == model.jump_forbidden &&
                    real.stage == model.stage;
  require(same, "frame " + std::to_string(frame) + ": the game is at " + describe(real) + " but the model at " +
                    describe(model));
}

void pass_title_and_start_a_game(headless_program& program) {
  require(program.settle(), "the title did not settle");
  program.press(' ');
  require(program.settle(), "the menu did not settle");
  // The game's first frame runs on Enter and waits for its time: the clock moves only once the
  // key was taken, so that every run of the tool reads it at the same time.
  program.press(13);
  require(program.settle(), "the first frame did not settle");
  require(program.next_frame(), "the game did not start");
}

void quit_from_the_menu(headless_program& program) {
  for (int i = 0; i < 3; ++i) program.press(rt::key_down);
  program.press(13);
  require(program.settle(), "the closing screen did not settle");
  program.press(27);
  require(program.end_at_closing_prompt(), "the program did not end at the closing prompt");
}

// Presses one key and waits for the screen after it.
void press_and_settle(headless_program& program, std::int32_t key, const char* after) {
  program.press(key);
  require(program.settle(), std::string("the screen after ") + after + " did not settle");
}

// Plays the planned keys frame by frame, checking the game against the model after each; stops
// after `most_frames` frames when the game is not won by then.
std::size_t play_planned_keys(headless_program& program, const recordings::stage_blocks& blocks, play_state model,
                              const std::vector<play_key>& keys, std::size_t most_frames = SIZE_MAX) {
  std::size_t frames = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (frames == most_frames) return frames;
    const recordings::frame_end end = recordings::play_frame(blocks, model, keys[i]);
    if (keys[i] != play_key::none) program.press(key_value(keys[i]));
    const bool another_frame = program.next_frame();
    ++frames;
    require(another_frame, "frame " + std::to_string(i) + " (" + key_name(keys[i]) +
                               "): the game left its frame loop; the model is at " + describe(model));
    require(program.freeze(), "the game could not be held between frames");
    if (end == recordings::frame_end::won) {
      play_state real = read_play_state();
      require(recordings::change_stage(real) == recordings::frame_end::won,
              "frame " + std::to_string(i) + ": the model won but the game is at " + describe(real));
    } else {
      check_against_model(blocks, model, i);
    }
    program.thaw();
    if (end == recordings::frame_end::won) {
      // The frame's wait ends and the game leaves its loops for the win screen.
      require(!program.next_frame(), "the game went on after the frame the model won in");
      require(program.settle(), "the win screen did not settle");
      require(program.freeze(), "the game could not be held after the win");
      require(game::stage_number > 3, "the game ended without a win");
      program.thaw();
      return frames;
    }
  }
  throw script_failure{"the planned keys ended before the game was won"};
}

// The game's state in its first frame and the keys that win from there.
struct winning_plan {
  play_state start;
  std::vector<play_key> keys;
};

// Plans a win from the game just started (in its first frame).
winning_plan plan_a_win(headless_program& program, const recordings::stage_blocks& blocks) {
  require(program.freeze(), "the game could not be held at its start");
  winning_plan plan;
  plan.start = read_play_state();
  program.thaw();
  const auto keys = recordings::find_winning_keys(blocks, plan.start);
  require(keys.has_value(), "no winning keys were found from " + describe(plan.start));
  plan.keys = *keys;
  return plan;
}

// Title, menu, a game won through the three stages, the win and result screens, then quit.
std::size_t won_game(headless_program& program) {
  pass_title_and_start_a_game(program);
  const recordings::stage_blocks blocks;
  const winning_plan plan = plan_a_win(program, blocks);
  std::size_t key_count = 0;
  for (play_key k : plan.keys) key_count += k != play_key::none ? 1 : 0;
  std::printf("won game: %zu frames planned, %zu keys\n", plan.keys.size(), key_count);
  const std::size_t frames = play_planned_keys(program, blocks, plan.start, plan.keys);
  press_and_settle(program, 'a', "the first key on the win screen");
  press_and_settle(program, 'b', "the second key on the win screen");
  press_and_settle(program, 'c', "the score and time");
  quit_from_the_menu(program);
  return frames;
}

// Title, menu, a game where the player moves a little and then falls, the game-over screen, a
// key, then quit.
std::size_t lost_game(headless_program& program) {
  pass_title_and_start_a_game(program);
  std::size_t frames = 0;
  for (const std::int32_t key : {rt::key_right, rt::key_right, rt::key_up, rt::key_left}) {
    program.press(key);
    require(program.next_frame(), "the lost game ended before its keys were played");
    ++frames;
  }
  while (program.next_frame()) {
    require(++frames < 1000, "the lost game did not end");
  }
  ++frames;
  require(program.settle(), "the game-over screen did not settle");
  require(program.freeze(), "the game could not be held after the crash");
  require(game::stage_number <= 3, "the game meant to be lost was won");
  program.thaw();
  press_and_settle(program, 'k', "the game-over screen");
  quit_from_the_menu(program);
  return frames;
}

// Lets `ms` of the driven clock pass on a screen that waits for a key, so that a replay shows it
// for that long.
void hold(headless_program& program, std::uint64_t ms, const char* what) {
  test_support::advance_clock(ms);
  require(program.settle(), std::string(what) + " did not settle");
}

// The short game of the README's clip: the title and the menu held a while, the first seconds of
// the winning route, Escape back to the menu, then quit.
std::size_t short_game(headless_program& program) {
  require(program.settle(), "the title did not settle");
  hold(program, 2500, "the title");
  program.press(' ');
  require(program.settle(), "the menu did not settle");
  hold(program, 800, "the menu");
  press_and_settle(program, rt::key_down, "Down in the menu");
  hold(program, 500, "the menu");
  press_and_settle(program, rt::key_up, "Up in the menu");
  hold(program, 500, "the menu");
  program.press(13);
  require(program.settle(), "the first frame did not settle");
  require(program.next_frame(), "the game did not start");
  const recordings::stage_blocks blocks;
  const winning_plan plan = plan_a_win(program, blocks);
  const std::size_t frames = play_planned_keys(program, blocks, plan.start, plan.keys, 50);
  program.press(27);
  while (program.next_frame()) {}
  require(program.settle(), "the menu after Escape did not settle");
  hold(program, 1200, "the menu after the game");
  quit_from_the_menu(program);
  return frames;
}

bool record(const std::string& path, std::size_t (*script)(headless_program&)) {
  std::filesystem::remove(path);
  try {
    std::size_t frames = 0;
    {
      headless_program program(game::main_program, test_support::noon_ms, path);
      frames = script(program);
    }
    const test_support::replay_outcome replayed = test_support::replay_recording(game::main_program, path);
    require(replayed.error.empty(), "the recording could not be read back: " + replayed.error);
    require(replayed.exit_code == -1, "the replay left the recording");
    std::printf("%s: %zu frames of play; replayed headless: %llu frames, hash %016llx\n", path.c_str(), frames,
                static_cast<unsigned long long>(replayed.result.pictures.frames),
                static_cast<unsigned long long>(replayed.result.pictures.hash));
    return true;
  } catch (const script_failure& failure) {
    std::fprintf(stderr, "make_recordings: %s: %s\n", path.c_str(), failure.what.c_str());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_recordings FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  const bool won = record((folder / "won_game.rec").string(), won_game);
  const bool lost = record((folder / "lost_game.rec").string(), lost_game);
  const bool short_one = record((folder / "short_game.rec").string(), short_game);
  return won && lost && short_one ? 0 : 1;
}

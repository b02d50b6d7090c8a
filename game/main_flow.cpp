/*
 * Takes the program from the title through the menu to the closing screen. The menu is a polling
 * loop: each pass calls handle_menu_key, which stores the latest key and moves the marker, and
 * main_program then looks at menu_choice and menu_key together to start a game or leave. The
 * marker's place is computed from the choice alone, so the drawing helpers and the choice have to
 * be kept in step. Statements run through a procedure_scope under their listing line numbers.
 */
#include "game/main_flow.h"

#include "game/arrow_keys.h"
#include "game/game_state.h"
#include "game/play_loop.h"
#include "runtime/runtime.h"

namespace game {

namespace {

constexpr std::int32_t title_color = 4;
constexpr std::int32_t marker_color = 1;
constexpr std::int32_t background_color = 0;

void screen(std::int32_t mode) { rt::set_screen_mode(mode, 0, 0, 0, 0, rt::screen_mode_given); }

void locate(std::int32_t row, std::int32_t column) {
  rt::locate_cursor(row, column, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
}

// The centre of the marker of menu item `choice`, level with the item's text row.
float marker_y(float choice) { return ext(choice) * 80 - 10; }

// Item 1 has its marker at y 70 and item 4 at y 310; the step of 80 pixels equals five text rows
// of 16.
void draw_marker(float choice) {
  rt::draw_circle(180, marker_y(choice), 20, marker_color, 0, 0, 0, rt::circle_color_given);
}

// The fill starts at the circle's centre, so draw_marker must have drawn the outline that holds it
// in. With background_color it takes the marker away.
void fill_marker(float choice, std::int32_t color) {
  rt::flood_fill(180, marker_y(choice), color, 0, rt::fill_color_given);
}

// The four menu items, at rows 5, 10, 15 and 20 of column 40.
void print_menu(rt::procedure_scope& p, int line) {
  // Uses four consecutive listing lines, starting at `line`, with two statements on each.
  p.run(line, [] { locate(5, 40); });
  p.run(line, [] { rt::print_line("Start Game"); });
  p.run(line + 1, [] { locate(10, 40); });
  p.run(line + 1, [] { rt::print_line("Veiw high Scores"); });
  p.run(line + 2, [] { locate(15, 40); });
  p.run(line + 2, [] { rt::print_line("Veiw intro"); });
  p.run(line + 3, [] { locate(20, 40); });
  p.run(line + 3, [] { rt::print_line("quit game"); });
}

}  // namespace

void main_program() {
  rt::procedure_scope p;
  if (p.skipped()) return;
  p.run(13, [] { track_grid.dim({last_slice, last_tier, last_lane}); });
  p.run(14, [] { player_x.dim({last_point}); });
  p.run(15, [] { player_y.dim({last_point}); });
  p.run(16, [] { player_z.dim({last_point}); });
  // Lines 17 to 22 declare the single variables and the strings, which exist from the start.
  for (int declaration = 17; declaration <= 22; ++declaration) p.run(declaration, [] {});

  p.run(23, [] { screen(12); });
  p.run(24, [] { rt::set_color(title_color, 0, 0, rt::color_fg_given); });
  p.run(25, [] { rt::print_line("      Vormentaquill inc. presents "); });
  p.run(26, [] { rt::print_line("          Skellwarden 3d demo"); });
  p.run(27, [] { rt::print_line("           Demo version 1.00      "); });
  p.run(28, [] { rt::print_line(author_credit); });
  p.run(29, [] { rt::print_line("                  1998            "); });
  p.run(30, [] { rt::print_line(); });
  p.run(31, [] { rt::print_line(); });
  p.run(32, [] { rt::print_line("            Arrow keys move"); });
  p.run(33, [] { rt::print_line(); });
  p.run(34, [] { rt::print_line("              Escape quits"); });
  p.run(35, [] { rt::print_line(); });
  p.run(36, [] { rt::print_line("              Space jumps"); });
  p.run(37, [] { rt::print_line(); });
  p.run(38, [] { rt::print_line("       <Press any key to continue>"); });
  // read_key does not wait and gives the empty string when no key is there, so the loop polls.
  loop_until(p, 39, [] { return not_equal(rt::read_key(), text("")); });

  p.run(41, [] { rt::clear_screen(0, 0, 0); });
  p.run(42, [] { screen(12); });
  print_menu(p, 43);
  // The choice is set first because both marker calls read it.
  p.run(47, [] { menu_choice = 1; });
  p.run(48, [] { draw_marker(menu_choice); });
  p.run(49, [] { fill_marker(menu_choice, marker_color); });

  do {
    // Set on every pass, so a new game begins at stage 1 whatever stage the last one ended on.
    p.run(51, [] { stage_number = 1; });
    p.run(52, [] { handle_menu_key(menu_choice, menu_key); });
    // Character 13 is Enter. The key is read afresh on each pass, so one press starts one game.
    if (p.when(53, [] { return menu_choice == 1 && menu_key == chr(13); })) {
      p.run(54, [] { play_game(); });
      // The game leaves its result text on the screen and, after big text, palette entry 2 black;
      // the menu is set up again from the mode onwards.
      p.run(55, [] { screen(9); });
      p.run(56, [] { screen(12); });
      print_menu(p, 57);
      // menu_key still holds the Enter that started the game, so it is the choice of 1 that keeps
      // the loop's quit test, which wants 4, from holding here.
      p.run(61, [] { menu_choice = 1; });
      p.run(62, [] { draw_marker(menu_choice); });
      p.run(63, [] { fill_marker(menu_choice, marker_color); });
    }
  } while (!p.when(65, [] { return menu_choice == 4 && menu_key == chr(13); }));

  p.run(67, [] { rt::clear_screen(0, 0, 0); });
  p.run(68, [] { rt::print_line("         Thank you for playing"); });
  p.run(69, [] { rt::print_line("          Skellwarden 3d demo"); });
  p.run(70, [] { rt::print_line("           Demo version 1.00      "); });
  p.run(71, [] { rt::print_line(author_credit); });
  p.run(72, [] { rt::print_line("                  1998            "); });
  p.run(73, [] { rt::print_line(); });
  p.run(74, [] { rt::print_line(maker_line); });
  p.run(75, [] { rt::print_line(maker_address); });
  p.run(76, [] { rt::print_line(); });
  p.run(77, [] { rt::print_line(donation_line_1); });
  p.run(78, [] { rt::print_line(donation_line_2); });
  p.run(79, [] { rt::print_line(donation_line_3); });
  p.run(80, [] { rt::print_line("       <Press escape to continue>"); });
  // Unlike the title, this wait accepts only Escape, character 27; other keys are read and
  // dropped.
  loop_until(p, 81, [] { return equal(rt::read_key(), chr(27)); });

  p.run(83, [] { rt::end_program(); });
}

void handle_menu_key(float& choice, string_var& key) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  p.run(425, [&] { key = rt::read_key(); });
  // An extended key arrives as a zero and a scan code: the up arrow's two characters become "H",
  // which is what up_arrow holds. An empty or one-character key is left as it is.
  if (p.when(426, [&] { return rt::string_len(key) > 1; })) p.run(426, [&] { key = rt::substring(key, 2, 1, true); });
  p.run(427, [] { locate(1, 1); });
  if (p.when(428, [&] { return key == up_arrow; })) {
    // The old marker has to go before the choice changes, since its position can no longer be
    // computed afterwards.
    p.run(429, [&] { fill_marker(choice, background_color); });
    p.run(430, [&] { choice = ext(choice) - 1; });
    // Going up from item 1 gives 0, which wraps to 4 before anything is drawn, so the marker is
    // not drawn for an item 0.
    if (p.when(431, [&] { return choice == 0; })) p.run(431, [&] { choice = 4; });
    p.run(432, [&] { draw_marker(choice); });
    p.run(432, [&] { fill_marker(choice, marker_color); });
  }
  // An empty key matches neither arrow, so a pass without a key press leaves the choice and the
  // marker alone.
  if (p.when(434, [&] { return key == down_arrow; })) {
    p.run(435, [&] { fill_marker(choice, background_color); });
    p.run(436, [&] { choice = ext(choice) + 1; });
    // Going down from item 4 gives 5, which wraps to 1.
    if (p.when(437, [&] { return choice == 5; })) p.run(437, [&] { choice = 1; });
    p.run(438, [&] { draw_marker(choice); });
    p.run(438, [&] { fill_marker(choice, marker_color); });
  }
}

}  // namespace game

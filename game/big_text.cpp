/*
 * Prints a line small and invisible in the top left corner, scans that patch pixel by pixel and
 * draws a circle for each one set. The game-over screen does this five times with rising row
 * numbers, then polls the keyboard. The corner is shared scratch space, so each call wipes it
 * first.
 */
#include "game/big_text.h"

#include "runtime/runtime.h"

namespace game {

void draw_big_text(rt::string_desc* line, const float& row) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  string_var big_line;  // the procedure's own copy of the text it was given
  big_line = line;
  float x = 0, y = 0;
  p.run(132, [&] { rt::set_color(hidden_color, 0, 0, rt::color_fg_given); });
  p.run(133, [&] { rt::set_palette(hidden_color, 0, rt::palette_attribute_given | rt::palette_color_given); });
  p.run(134, [&] { rt::locate_cursor(1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given); });
  // Blanks out the previous call's text, whose tail would otherwise show up again behind a shorter
  // line.
  p.run(134, [&] { rt::print_line("                                      "); });
  p.run(135, [&] { rt::locate_cursor(1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given); });
  p.run(135, [&] { rt::print_line(big_line); });
  p.counted(136, x, 1.0f, 300.0f, 1.0f, [&] {
    p.counted(137, y, 1.0f, 30.0f, 1.0f, [&] {
      if (p.when(138, [&] { return rt::get_pixel(x, y) == hidden_color; })) {
        p.run(138, [&] {
          // Pixel (10, 4) for row 2 goes to (70, 108). From row 1 on the circles lie below y 50,
          // clear of the scanned band.
          rt::draw_circle(ext(x) * 2 + 50, ext(y) * 2 + ext(row) * 50, 1, big_text_color, 0, 0, 0,
                          rt::circle_color_given);
        });
      }
    });
  });
}

void game_over_screen() {
  rt::procedure_scope p;
  if (p.skipped()) return;
  p.run(148, [&] { draw_big_text(text(" You have failed in your mission"), 1); });
  p.run(149, [&] { draw_big_text(text("To suply the world with the finest"), 2); });
  p.run(150, [&] { draw_big_text(text("         quality Drugs"), 3); });
  p.run(151, [&] { draw_big_text(text("           GAME OVER"), 4); });
  p.run(152, [&] { draw_big_text(text("   Press any key to continue"), 5); });
  loop_until(p, 153, [&] { return not_equal(rt::read_key(), text("")); });
}

}  // namespace game

// The run-time as the program sees it: every operation the game calls, grouped by subsystem.
// Include this one header; each group names the header that declares its operations.
#pragma once

// ---- Program control ----------------------------------------------------------------------
#include "runtime/base/errors.h"          // record_error: raise a run-time error for the statement
#include "runtime/process/procedure.h"    // procedure_scope: a procedure's storage and its statements
                                          //   run / when / while_true / counted: the statement protocol
#include "runtime/process/program_end.h"  // end_program: "Press any key to continue", then the exit
#include "runtime/process/startup.h"      // run_process: start-up, the four threads, the window

// ---- Strings and numbers ------------------------------------------------------------------
#include "runtime/core/clock.h"           // ms_clock: milliseconds since start
#include "runtime/core/extended_float.h"  // extended_float: the 80-bit format where long double is not it
#include "runtime/core/number_text.h"     // number_to_text: a number as printed, sign position first
#include "runtime/core/numeric.h"         // round_to_int: halves to even; check_index: subscripts
                                          // random_single: next pseudo-random number in [0, 1)
                                          // timer_seconds: seconds since midnight in 1/18.2 steps
#include "runtime/core/static_storage.h"  // static_alloc / static_release, block records of arrays
#include "runtime/core/strings.h"         // string_desc; string_assign, substring, char_to_string,
                                          //   string_equal, string_not_equal, string_len, ...

// ---- Screen and graphics ------------------------------------------------------------------
#include "runtime/graphics/circle.h"       // draw_circle: circles, ellipses and arcs
#include "runtime/graphics/coords.h"       // set_window, set_view, graphics_cursor_query
#include "runtime/graphics/flood_fill.h"   // flood_fill: fill the region around a point
#include "runtime/graphics/lines.h"        // set_pixel, get_pixel, draw_line (line, box, filled box)
#include "runtime/graphics/palette.h"      // set_color: foreground and background; set_palette: an entry
#include "runtime/graphics/screen_mode.h"  // set_screen_mode, set_width, copy_page

// ---- Text output --------------------------------------------------------------------------
#include "runtime/text/clear_screen.h"     // clear_screen: all, the viewport or the text view
#include "runtime/text/cursor.h"           // locate_cursor: move the cursor, set its shape; set_text_view
#include "runtime/text/print.h"            // print_string: print at the cursor, with or without a line end
#include "runtime/text/print_statement.h"  // print_item / print_line: one item of a print statement

// ---- Keyboard -----------------------------------------------------------------------------
#include "runtime/host/input/keyboard.h"  // read_key: the next key as a 0, 1 or 2 character string

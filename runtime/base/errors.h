// Run-time errors, their messages and dialogs, and the two plain alert boxes.
//
// Failures are numbers, not exceptions: an operation that fails calls record_error and returns;
// the first error of a statement wins and is reported by statement_check at the statement's end.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace rt {

// Process exit codes. An ordinary end, a close, Ctrl+Break and a No to the error dialog are 0.
inline constexpr int exit_code_ok = 0;
inline constexpr int exit_code_no_display = 1;   // the window or its OpenGL context cannot be had
inline constexpr int exit_code_critical = 2;     // critical errors 11, 256, 257 and 502 to 518
inline constexpr int exit_code_fatal_error = 3;  // reported errors 300 to 313; no memory for a message
// An unknown or malformed host option, or a window scale that does not fit the desktop. The same
// number as exit_code_critical: both end the process before (or instead of) a normal run.
inline constexpr int exit_code_bad_option = 2;

// The error recorded and not yet reported; 0 = none. Writer: the program thread (record_error,
// report_error). Readers: every run-time operation, on the program thread.
extern std::atomic<int> pending_error;

// Where the error being reported happened (program thread only).
extern int error_line;
extern int error_include_line;  // 0 when the statement is in the main source
extern std::string error_include_file;

// The errors a program sees in the dialog at the end of its statement, by name.
enum class error_code : int {
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  subscript_out_of_range = 9,
  out_of_string_space = 14,
  feature_unavailable = 73,
  invalid_handle = 258,
};

// The errors that end the process at once with a box ("Out of memory" under "Critical Error #"
// and code - 500, or the named ones): one code per place where memory can run out.
enum class critical_error : int {
  division_by_zero = 11,
  out_of_stack_space = 256,
  out_of_memory = 257,  // a run-time list, a blending table or the fill's storage
  image_table_growth = 502,
  free_slot_stack_growth = 503,
  static_block = 504,
  string_descriptor_block = 505,
  block_record = 506,
  screen_page = 507,
  string_free_stack = 508,
  conventional_list_growth = 509,
  heap_list_growth = 510,
  temporaries_list_growth = 511,
  string_heap_growth = 512,
  conventional_pool_full = 513,
  conventional_entries = 514,
};

// Records `code` for the current statement. Returns the recorded code, or the code already
// pending. A critical code given as a number shows its box and ends the process.
int record_error(int code);
inline int record_error(error_code code) { return record_error(static_cast<int>(code)); }

// Shows the critical error's box and ends the process; never returns.
[[noreturn]] void record_critical_error(critical_error code);

// Whether an error waits to be reported. Run-time operations then do nothing (program thread).
inline bool error_pending() { return pending_error.load(std::memory_order_relaxed) != 0; }

// Reports pending_error in the Yes/No dialog (program thread, from statement_check). Returns when
// the user goes on; otherwise asks for the exit and parks the program thread.
void report_error();

// The message of a reported error code ("Illegal function call"), or "Unprintable error".
std::string_view error_message(int code);

// Whether `code` is a critical error, which ends the process (11, 256, 257, 502 to 518).
bool is_critical_error(int code);

struct message_text {
  std::string text;
  std::string title;
};

// Text and title of the box of a critical code: "Out of memory" / "Critical Error #2", ...
message_text critical_error_text(int code);

// Text and title of the dialog that reports `code` at a position, as report_error shows it.
message_text reported_error_text(int code, int line, int include_line, const std::string& include_file);

enum class message_style { ok, ok_system_modal, yes_no_system_modal };
enum class message_answer { ok, yes, no, failed };

// A modal message box, above the program's window; blocks the calling thread until it is answered.
message_answer show_message_box(const std::string& text, const std::string& title, message_style style);

// A box titled "Alert" with an OK button, for internal failures.
void alert(const std::string& text);
// The same with a number formatted as a decimal integer.
void alert(long long number);

// Seams between this portable code and the platform. The display host installs its message box
// and its way of ending the process at start-up; tests install their own. Without a presenter
// the box is written to standard error and answered with `failed`; without an ender the process
// ends with _exit. Passing null restores these defaults.
using message_box_presenter = message_answer (*)(const std::string& text, const std::string& title,
                                                 message_style style);
void set_message_box_presenter(message_box_presenter presenter);
// The presenter installed now (never null), so that another can wrap it.
message_box_presenter message_box_presenter_in_use();

using process_ender = void (*)(int exit_code);
void set_process_ender(process_ender ender);
// The ender installed now (never null), so that another can wrap it.
process_ender process_ender_in_use();

// Ends the process with `exit_code` through the installed ender; never returns.
[[noreturn]] void end_process(int exit_code);

}  // namespace rt

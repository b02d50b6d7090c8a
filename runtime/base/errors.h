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
inline constexpr int exit_code_no_display = 1;    // the window or its OpenGL context cannot be had
inline constexpr int exit_code_critical = 2;      // critical errors 11, 256, 257 and 502 to 518
inline constexpr int exit_code_fatal_error = 3;   // reported errors 300 to 313; no memory for a message

// The error recorded and not yet reported; 0 = none. Writer: the program thread (record_error,
// report_error). Readers: every run-time operation, on the program thread.
extern std::atomic<int> pending_error;

// Where the error being reported happened (program thread only).
extern int error_line;
extern int error_include_line;       // 0 when the statement is in the main source
extern std::string error_include_file;

// Records `code` for the current statement. A critical code shows its box and ends the process.
// Returns the recorded code, or the code already pending.
int record_error(int code);

// Reports pending_error in the Yes/No dialog (program thread, from statement_check). Returns when
// the user goes on; otherwise asks for the exit and parks the program thread.
void report_error();

// The message of a reported error code ("Illegal function call"), or "Unprintable error".
std::string_view error_message(int code);

// Whether `code` is handled by record_error itself (11, 256, 257, 502 to 518).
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

// A modal message box with no owner window; blocks the calling thread until it is answered.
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

using process_ender = void (*)(int exit_code);
void set_process_ender(process_ender ender);

// Ends the process with `exit_code` through the installed ender; never returns.
[[noreturn]] void end_process(int exit_code);

}  // namespace rt

/*
 * Keeps the one pending run-time error, builds the texts for error boxes and ends the process when
 * an error allows no return. record_error stores an ordinary code and raises check_pending;
 * report_error later shows it and either clears it or stops the program. Critical codes skip that
 * wait and go straight to a box and end_process. Boxes and the process end go through two
 * replaceable function pointers, which have defaults that need no window.
 */
#include "runtime/base/errors.h"

#include <cstdio>
#include <new>

#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/os/stop_requests.h"

namespace rt {

std::atomic<int> pending_error{0};
// The position must be set before report_error runs, since it reads these three as they stand.
int error_line = 0;
int error_include_line = 0;
std::string error_include_file;

namespace {

// The text points to a string literal, so error_message can return a view of it that stays valid.
struct coded_message {
  int code;
  const char* text;
};

// Critical codes such as 11 and 256 are absent because critical_error_text words them itself.
constexpr coded_message reported_messages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

// Unlike critical codes, these are recorded and wait for report_error, but its box then offers no
// way to go on.
bool is_fatal_when_reported(int code) { return code >= 300 && code <= 313; }

message_answer answer_on_standard_error(const std::string& text, const std::string& title, message_style) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  // report_error treats `failed` like Yes, so with this default the program continues after an
  // ordinary error.
  return message_answer::failed;
}

void exit_at_once(int exit_code) { os::exit_at_once(exit_code); }

// Neither pointer is ever null, because the setters put the default in its place; the callers
// therefore don't check.
std::atomic<message_box_presenter> presenter{answer_on_standard_error};
std::atomic<process_ender> ender{exit_at_once};

}  // namespace

std::string_view error_message(int code) {
  for (const coded_message& message : reported_messages) {
    if (message.code == code) return message.text;
  }
  return "Unprintable error";
}

bool is_critical_error(int code) { return code == 11 || code == 256 || code == 257 || (code >= 502 && code <= 518); }

message_text critical_error_text(int code) {
  if (code == 11) return {"Division by zero", "Critical Error"};
  if (code == 256) return {"Out of stack space", "Critical Error"};
  // Code 257 becomes number 1 and 502 becomes 2, up to 518, which becomes 18.
  int number = code == 257 ? 1 : code - 500;
  std::string title = "Critical Error #";
  title += std::to_string(number);
  return {"Out of memory", title};
}

message_text reported_error_text(int code, int line, int include_line, const std::string& include_file) {
  const bool fatal = is_fatal_when_reported(code);
  const bool in_include = include_line != 0;
  message_text message;
  message.text = "Line: " + std::to_string(static_cast<unsigned>(in_include ? include_line : line)) + " (in " +
                 (in_include ? include_file : std::string("main module")) + ")\n" + std::string(error_message(code)) +
                 (fatal ? "" : "\nContinue?");
  message.title = fatal ? "Critical Error #" : "Unhandled Error #";
  message.title += std::to_string(static_cast<unsigned>(code));
  return message;
}

void record_critical_error(critical_error code) {
  const message_text message = critical_error_text(static_cast<int>(code));
  show_message_box(message.text, message.title, message_style::ok_system_modal);
  end_process(exit_code_critical);
}

int record_error(int code) {
  // Comes before the pending test, so a critical code ends the process even when another error is
  // already waiting.
  if (is_critical_error(code)) record_critical_error(static_cast<critical_error>(code));
  const int pending = pending_error.load();
  if (pending != 0) return pending;
  // 0 means that no error is pending, so a zero or negative code could not be stored as it is; it
  // becomes 5.
  if (code <= 0) code = 5;
  pending_error.store(code);
  // Raised after the code is stored, so whoever sees the flag also finds the error.
  check_pending.store(1);
  return code;
}

void report_error() {
  const int code = pending_error.load();
  message_text message;
  try {
    message = reported_error_text(code, error_line, error_include_line, error_include_file);
  } catch (const std::bad_alloc&) {
    // Without memory for the text there is nothing to show, so the process ends without a box.
    end_process(exit_code_fatal_error);
  }
  if (is_fatal_when_reported(code)) {
    show_message_box(message.text, message.title, message_style::ok);
    end_process(exit_code_fatal_error);
  }
  switch (show_message_box(message.text, message.title, message_style::yes_no_system_modal)) {
    case message_answer::no:
    // An OK counts as No here. There is no break: parking must not return, or control would run on
    // into the case that clears the error and continues.
    case message_answer::ok: exit_requested.store(1); park_program_thread();
    case message_answer::yes:
    // Clearing the code lets run-time operations work again and makes room for the next error.
    case message_answer::failed: pending_error.store(0); return;
  }
}

message_answer show_message_box(const std::string& text, const std::string& title, message_style style) {
  // The pointer is loaded once per call, so replacing the presenter affects later boxes but not
  // one already open.
  return presenter.load()(text, title, style);
}

void alert(const std::string& text) { show_message_box(text, "Alert", message_style::ok); }

void alert(long long number) { alert(std::to_string(number)); }

void set_message_box_presenter(message_box_presenter new_presenter) {
  presenter.store(new_presenter != nullptr ? new_presenter : answer_on_standard_error);
}

message_box_presenter message_box_presenter_in_use() { return presenter.load(); }

void set_process_ender(process_ender new_ender) { ender.store(new_ender != nullptr ? new_ender : exit_at_once); }

process_ender process_ender_in_use() { return ender.load(); }

void end_process(int exit_code) {
  // An ender may return; the endless loop that follows then holds this thread, which keeps the
  // promise that end_process never returns.
  ender.load()(exit_code);
  // The ender hands the end to the window thread, which ends the process around this thread.
  for (;;) sleep_ms(16);
}

}  // namespace rt

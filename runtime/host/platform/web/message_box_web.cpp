// Message boxes as modal dialogs on the page (the page's script draws them: skellPage.showBox),
// answered by keyboard or mouse. The asking thread sleeps until the page answers through
// skell_web_box_answered; the page's main thread itself, which must not sleep, asks the browser's
// own modal boxes instead.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "runtime/host/platform/web/private/page.h"

namespace rt::web {

namespace {

// The boxes waiting for their answers, by number. Guarded by boxes_mutex; boxes_answered wakes
// their threads.
struct waiting_boxes {
  int next_number = 1;
  std::map<int, message_answer> answers;  // message_answer::failed until the page answers
  bool ending = false;                    // the process ends: no box is shown any more
};

std::mutex boxes_mutex;
std::condition_variable boxes_answered;
waiting_boxes boxes;

// clang-format off
// The browser's own modal box (confirm or alert): 0 OK, 1 Yes, 2 No, -1 none to be had.
EM_JS(int, ask_browser_box, (const char* text, const char* title, bool yes_no), {
  if (typeof window !== 'object') return -1;
  var shown = UTF8ToString(title) + '\n\n' + UTF8ToString(text);
  if (yes_no) return window.confirm(shown) ? 1 : 2;
  window.alert(shown);
  return 0;
});

// Asks the page's script to show box `number` (page.js, skellPage.showBox); 0 when there is none.
// Called on the page's main thread.
EM_JS(int, ask_page_box, (int number, const char* text, const char* title, bool yes_no), {
  if (typeof Module.skellPage !== 'object' || !Module.skellPage.showBox) return 0;
  Module.skellPage.showBox(number, UTF8ToString(text), UTF8ToString(title), !!yes_no);
  return 1;
});

// Takes down the page's boxes. Called on the page's main thread.
EM_JS(void, take_down_page_boxes, (), {
  if (typeof Module.skellPage === 'object' && Module.skellPage.endBoxes) Module.skellPage.endBoxes();
});
// clang-format on

// On the page's main thread: the browser's own boxes, which hold the main thread until answered.
message_answer show_browser_box(const std::string& text, const std::string& title, message_style style) {
  switch (ask_browser_box(text.c_str(), title.c_str(), style == message_style::yes_no_system_modal)) {
    case 0: return message_answer::ok;
    case 1: return message_answer::yes;
    case 2: return message_answer::no;
    default: return message_answer::failed;
  }
}

// Asks the page, on its main thread, to show box `number`; false when the page has no dialogs.
bool ask_page_for_box(int number, const std::string& text, const std::string& title, bool yes_no) {
  return emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_IIIII, ask_page_box, number, text.c_str(),
                                                    title.c_str(), yes_no) != 0;
}

}  // namespace

message_answer show_message_box(const std::string& text, const std::string& title, message_style style,
                                port::show_message_box_entry) {
  if (emscripten_is_main_browser_thread()) return show_browser_box(text, title, style);
  int number = 0;
  {
    std::lock_guard<std::mutex> lock(boxes_mutex);
    if (boxes.ending) return message_answer::failed;
    number = boxes.next_number++;
    boxes.answers[number] = message_answer::failed;
  }
  const bool yes_no = style == message_style::yes_no_system_modal;
  if (!ask_page_for_box(number, text, title, yes_no)) {
    std::lock_guard<std::mutex> lock(boxes_mutex);
    boxes.answers.erase(number);
    return message_answer::failed;
  }
  std::unique_lock<std::mutex> lock(boxes_mutex);
  boxes_answered.wait(lock, [number] { return boxes.ending || boxes.answers[number] != message_answer::failed; });
  const message_answer answer = boxes.answers[number];
  boxes.answers.erase(number);
  return answer;
}

void end_message_boxes(port::end_message_boxes_entry) {
  {
    std::lock_guard<std::mutex> lock(boxes_mutex);
    boxes.ending = true;
  }
  boxes_answered.notify_all();
  emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, take_down_page_boxes);
}

}  // namespace rt::web

// The page's answer to box `number`: 0 OK, 1 Yes, 2 No. Called by the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE void skell_web_box_answered(int number, int answer) {
  using rt::message_answer;
  const message_answer given = answer == 1   ? message_answer::yes
                               : answer == 2 ? message_answer::no
                                             : message_answer::ok;
  {
    std::lock_guard<std::mutex> lock(rt::web::boxes_mutex);
    auto found = rt::web::boxes.answers.find(number);
    if (found == rt::web::boxes.answers.end()) return;
    found->second = given;
  }
  rt::web::boxes_answered.notify_all();
}

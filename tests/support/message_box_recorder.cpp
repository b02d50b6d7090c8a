#include "support/message_box_recorder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace test_support {

namespace {

// The record of the recorder installed now. The boxes are written by whichever thread shows one
// and read by the test, under record_mutex. The answer is written by the test and read by the
// showing thread. `installed` is written by the recorder's constructor and destructor (the test
// thread) and read there only, to refuse a second recorder.
std::mutex record_mutex;
std::vector<shown_box> record;
std::atomic<rt::message_answer> next_answer{rt::message_answer::ok};
std::atomic<bool> installed{false};

rt::message_answer record_box(const std::string& text, const std::string& title, rt::message_style style) {
  {
    std::lock_guard<std::mutex> lock(record_mutex);
    record.push_back({text, title, style});
  }
  return next_answer.load();
}

}  // namespace

message_box_recorder::message_box_recorder(rt::message_answer answer) : previous_(rt::message_box_presenter_in_use()) {
  if (installed.exchange(true)) {
    std::fprintf(stderr, "a second message_box_recorder while one is installed\n");
    std::abort();
  }
  clear();
  next_answer.store(answer);
  rt::set_message_box_presenter(record_box);
}

message_box_recorder::~message_box_recorder() {
  rt::set_message_box_presenter(previous_);
  installed.store(false);
}

void message_box_recorder::answer_with(rt::message_answer answer) { next_answer.store(answer); }

std::vector<shown_box> message_box_recorder::boxes() const {
  std::lock_guard<std::mutex> lock(record_mutex);
  return record;
}

std::vector<std::string> message_box_recorder::texts() const {
  std::lock_guard<std::mutex> lock(record_mutex);
  std::vector<std::string> texts;
  for (const shown_box& box : record) texts.push_back(box.text);
  return texts;
}

std::size_t message_box_recorder::count() const {
  std::lock_guard<std::mutex> lock(record_mutex);
  return record.size();
}

shown_box message_box_recorder::last() const {
  std::lock_guard<std::mutex> lock(record_mutex);
  return record.empty() ? shown_box{} : record.back();
}

void message_box_recorder::clear() {
  std::lock_guard<std::mutex> lock(record_mutex);
  record.clear();
}

}  // namespace test_support

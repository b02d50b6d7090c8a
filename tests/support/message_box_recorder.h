// A message-box presenter for the length of a scope: it records every box the run-time shows and
// answers it without a window, and puts back the presenter that was installed before when it goes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/base/errors.h"

namespace test_support {

struct shown_box {
  std::string text;
  std::string title;
  rt::message_style style = rt::message_style::ok;
};

// One recorder at a time (the presenter seam holds one plain function). Boxes may be shown on any
// thread; the record is guarded, and the readers below return copies.
class message_box_recorder {
 public:
  // Installs the recorder; every box is answered with `answer` until answer_with changes it.
  explicit message_box_recorder(rt::message_answer answer = rt::message_answer::ok);
  ~message_box_recorder();
  message_box_recorder(const message_box_recorder&) = delete;
  message_box_recorder& operator=(const message_box_recorder&) = delete;

  void answer_with(rt::message_answer answer);

  // The boxes shown so far, oldest first; their texts; how many; the last one (an empty box
  // when none was shown).
  std::vector<shown_box> boxes() const;
  std::vector<std::string> texts() const;
  std::size_t count() const;
  shown_box last() const;
  // Forgets the boxes shown so far.
  void clear();

 private:
  rt::message_box_presenter previous_;
};

}  // namespace test_support

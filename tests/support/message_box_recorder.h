// Test helper: answers message boxes in place of the user and keeps what they showed.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"

struct ShownBox {
  std::string caption;
  std::string text;
  MessageButtons buttons;
  bool system_modal;
  bool critical;
};

class MessageBoxRecorder {
 public:
  // Installs an answerer that, under mutex_, records each requested box and answers it with the
  // fixed answer_; the lambda captures this, so it must not be called after the recorder is
  // destroyed.
  explicit MessageBoxRecorder(MessageAnswer answer) : answer_(answer) {
    message_box_set_answerer([this](const MessageBoxRequest& r) {
      std::lock_guard lock(mutex_);
      boxes_.push_back({r.caption, r.text, r.buttons, r.system_modal, r.critical});
      return answer_;
    });
  }
  ~MessageBoxRecorder() { message_box_set_answerer({}); }

  // Returns a copy made under the lock, so tests can read it while other threads still add boxes.
  std::vector<ShownBox> boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  MessageAnswer answer_;
  std::mutex mutex_;
  std::vector<ShownBox> boxes_;
};

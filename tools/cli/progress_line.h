#pragma once
// A line on a terminal that says how far a long run has got, rewritten in
// place; nothing at all when the stream is not a terminal, so logs and
// pipes never see it.

#include <chrono>
#include <string>

namespace Unit1 {

class ProgressLine {
 public:
  // On the file descriptor `fd` (standard error by default), if it is a
  // terminal; `shown` forces the choice, for tests.
  explicit ProgressLine(int fd = 2);
  ProgressLine(int fd, bool shown);
  ~ProgressLine();  // clears the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return shown_; }
  // Shows `text` in place of the last one, at most ten times a second; the
  // first text shows at once.
  void Show(const std::string& text);
  // Leaves the line empty, the cursor at its start.
  void Clear();

 private:
  void Write(const std::string& bytes);

  int fd_;
  bool shown_;
  std::size_t width_ = 0;  // of the text on the line now
  std::chrono::steady_clock::time_point last_{};
  bool written_ = false;
};

}  // namespace Unit1

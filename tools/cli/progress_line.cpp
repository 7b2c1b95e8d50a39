#include "tools/cli/progress_line.h"

#include <unistd.h>

#include <cerrno>

namespace Unit1 {

ProgressLine::ProgressLine(int fd) : ProgressLine(fd, isatty(fd) == 1) {}

ProgressLine::ProgressLine(int fd, bool shown) : fd_(fd), shown_(shown) {}

ProgressLine::~ProgressLine() {
  Clear();
}

void ProgressLine::Show(const std::string& text) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (written_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  written_ = true;
  // Spaces cover what is left of a longer line before.
  std::string line = "\r" + text;
  if (text.size() < width_) line += std::string(width_ - text.size(), ' ');
  width_ = text.size();
  Write(line);
}

void ProgressLine::Clear() {
  if (!shown_ || width_ == 0) return;
  Write("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}

void ProgressLine::Write(const std::string& bytes) {
  // A terminal that fails to take the line loses only the line: the run
  // goes on and reports its own output's failures.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace Unit1

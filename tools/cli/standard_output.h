#pragma once
// What the command-line tools share about their output: a write that failed
// is an error, never a success.

#include <ostream>
#include <streambuf>

namespace Unit1 {

// Standard output as a stream that keeps the reason of its first failed
// write. A closed pipe ends the program by SIGPIPE, as it does any filter,
// unless SIGPIPE is ignored: then it is a failed write like any other.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  std::ostream& stream() { return stream_; }

  // Writes out what is buffered and tells whether everything written got
  // out; if not, says so on standard error as "PROGRAM: cannot write
  // standard output: REASON".
  bool Finish(const char* program);

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer();
    int error() const { return error_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool Drain();
    int error_ = 0;  // errno of the first failed write
    char data_[1 << 16];
  };

  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace Unit1

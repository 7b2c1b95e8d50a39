/*
 * Gathers output in a 64 KiB buffer and writes it to descriptor 1 on overflow or flush; the first
 * failed write is kept, stops later writing and is what Finish reports.
 */
#include "tools/cli/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Unit1 {

StandardOutput::Buffer::Buffer() {
  setp(data_, data_ + sizeof data_);
}

StandardOutput::Buffer::int_type StandardOutput::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument only asks for a drain, so success must be some value other than eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardOutput::Buffer::sync() {
  return Drain() ? 0 : -1;
}

bool StandardOutput::Buffer::Drain() {
  if (error_ != 0) return false;
  for (const char* from = pbase(); from < pptr();) {
    const ssize_t written = ::write(STDOUT_FILENO, from, static_cast<std::size_t>(pptr() - from));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno; EIO keeps error_ nonzero, so later drains are
      // refused.
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    from += written;
  }
  setp(data_, data_ + sizeof data_);
  return true;
}

StandardOutput::StandardOutput() : stream_(&buffer_) {}

StandardOutput::~StandardOutput() {
  stream_.flush();
}

bool StandardOutput::Finish(const char* program) {
  stream_.flush();
  if (stream_ && buffer_.error() == 0) return true;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
               std::strerror(buffer_.error() != 0 ? buffer_.error() : EIO));
  return false;
}

}  // namespace Unit1

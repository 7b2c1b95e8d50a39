// The event fuzzer for libFuzzer: the engine's bytes choose the events, one
// fresh program per input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/keypad/event_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  event_fuzz::Fuzzer fuzzer([&]() -> std::uint32_t {
    if (at + 2 > size) return 0;
    const std::uint32_t choice = data[at] | data[at + 1] << 8;
    at += 2;
    return choice;
  });
  if (!fuzzer.Episode(static_cast<long>(size / 4) + 1)) {
    std::fprintf(stderr, "event fuzzer: %s\n", fuzzer.Failure().c_str());
    std::abort();
  }
  return 0;
}

#pragma once
// The display's refreshes on the virtual clock, as a video of a replay and
// a replay to study both count them.
//
// Refresh n is at virtual millisecond round(n * 1000 / 60): 0, 17, 33, 50,
// 67, ... (n * 1000 / 60 is never halfway between two milliseconds). A
// replay of a script that ends at E ms shows the refreshes before E, and at
// least the first.

#include <algorithm>
#include <cstdint>

namespace Unit1 {

inline constexpr int kRefreshesPerSecond = 60;

// The virtual millisecond of refresh n.
constexpr std::int64_t RefreshMoment(std::int64_t n) {
  // A second at a time, so that no product overflows.
  return n / kRefreshesPerSecond * 1000 +
         (2 * 1000 * (n % kRefreshesPerSecond) + kRefreshesPerSecond) / (2 * kRefreshesPerSecond);
}

// Refreshes of a script ending at `end_ms`: those before the end, at least one.
constexpr std::int64_t FrameCount(std::int64_t end_ms) {
  // Every whole second holds 60 refreshes; within the rest r, refresh n lies
  // before it while (2000 n + 60) / 120 < r, that is while 2000 n < 120 r - 60.
  if (end_ms <= 0) return 1;
  const std::int64_t rest = end_ms % 1000;
  const std::int64_t refreshes =
      end_ms / 1000 * kRefreshesPerSecond +
      (rest == 0 ? 0 : (2 * kRefreshesPerSecond * rest - 60 + 1999) / 2000);
  return std::max<std::int64_t>(1, refreshes);
}

// The last refresh at or before `ms`: FrameCount(ms + 1) - 1.
constexpr std::int64_t RefreshAt(std::int64_t ms) {
  return ms <= 0 ? 0 : FrameCount(ms + 1) - 1;
}

}  // namespace Unit1

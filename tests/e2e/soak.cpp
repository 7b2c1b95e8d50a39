// Soak: the real program under random pointer events for a long time, with
// its resident memory sampled. Usage: soak PROGRAM [MINUTES]
// Exits non-zero if the program dies, stops answering, or keeps growing
// after its first minute.

#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

bool Alive(pid_t pid) {
  return kill(pid, 0) == 0 && ResidentKiB(pid) > 0;
}

// Presses key 2 and tells whether its lit picture showed.
bool KeyTwoAnswers(Session& x, Window w) {
  const Pixels dark = x.Grab(w, kKey[2]);
  x.PressAt(w, kKey[2]);
  const bool lit = x.WaitFor(w, kKey[2], dark, true, 2000ms);
  x.Button(1, false);
  return lit;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soak PROGRAM [MINUTES]\n");
    return 2;
  }
  const double minutes = argc > 2 ? std::atof(argv[2]) : 10;
  Session x;
  if (!x.Connected() || !x.HasXTest()) {
    std::fprintf(stderr, "soak: needs an X server with XTest (DISPLAY)\n");
    return 2;
  }
  const Window w = x.Launch(argv[1]);
  if (!w) {
    std::fprintf(stderr, "soak: the handset window never appeared\n");
    return 1;
  }
  std::this_thread::sleep_for(500ms);

  // Into a race, and see that it answers there.
  x.Click(w, kKey[5]);
  std::this_thread::sleep_for(2500ms);
  x.Click(w, kKey[3]);
  const bool answered_in_race = KeyTwoAnswers(x, w);  // opens the throttle as well
  std::printf("soak: key 2 %s once the race was under way\n",
              answered_in_race ? "lit" : "did NOT light");

  std::mt19937 random(20261215);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
  long events = 0, rss_at_one_minute = -1, rss_peak = 0, rss_last = 0;
  auto next_sample = start;
  bool about_open = false;
  Window about = 0;
  while (Clock::now() < end) {
    if (!Alive(x.Pid())) {
      std::printf("soak: FAILED: the program died after %ld events\n", events);
      return 1;
    }
    // Where: a key (edges included), the About button, the distance box, the
    // About window's OK button or text (not its link, which starts a browser),
    // or anywhere over the handset.
    const int where = between(0, 99);
    Window target = w;
    int px, py;
    if (where < 60) {
      const Rect& k = kKey[between(1, 6)];
      px = between(k.x - 2, k.x + k.w + 1);
      py = between(k.y - 2, k.y + k.h + 1);
    } else if (where < 68) {
      px = between(kAboutButton.x, kAboutButton.x + kAboutButton.w - 1);
      py = between(kAboutButton.y, kAboutButton.y + kAboutButton.h - 1);
    } else if (where < 74) {
      px = between(kDistanceBox.x, kDistanceBox.x + kDistanceBox.w - 1);
      py = between(kDistanceBox.y, kDistanceBox.y + kDistanceBox.h - 1);
    } else if (where < 84 && about_open) {
      target = about;
      px = between(0, 253);
      py = between(between(0, 1) ? 0 : 48, 91);  // below the link, or anywhere but it
      if (py >= kAboutLink.y - 1 && py <= kAboutLink.y + kAboutLink.h) py = 60;
    } else {
      px = between(0, 205);
      py = between(0, 502);
    }
    const unsigned button = between(0, 9) < 8 ? 1 : between(2, 3);
    x.MoveTo(target, px, py);
    x.Button(button, true, std::chrono::milliseconds(between(0, 120)));
    if (between(0, 3) == 0) x.MoveTo(target, px + between(-40, 40), py + between(-40, 40));
    x.Button(button, false, std::chrono::milliseconds(between(0, 80)));
    ++events;

    if (Clock::now() >= next_sample) {
      about = x.WaitForWindow("About", 0s);
      about_open = about != 0;
      rss_last = ResidentKiB(x.Pid());
      rss_peak = std::max(rss_peak, rss_last);
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      if (rss_at_one_minute < 0 && elapsed >= 60) rss_at_one_minute = rss_last;
      std::printf("soak: %6.0f s  %7ld events  resident %ld KiB\n", elapsed, events, rss_last);
      std::fflush(stdout);
      next_sample += 10s;
    }
  }

  // Still answering at the end: the About button opens its window.
  x.Click(w, kAboutButton);
  const bool about_answers = x.WaitForWindow("About", 5s) != 0;
  std::printf(
      "soak: %ld events in %.1f min; resident %ld KiB after the first minute, %ld KiB at "
      "the end, peak %ld KiB; About %s at the end\n",
      events, minutes, rss_at_one_minute, rss_last, rss_peak,
      about_answers ? "opened" : "did NOT open");
  x.RequestClose(w);
  const auto status = x.WaitForExit(10s);
  // Allow for allocator noise: a leak shows as steady growth well beyond it.
  const bool grew = rss_at_one_minute > 0 && rss_last > rss_at_one_minute + 2048;
  const bool ok = answered_in_race && about_answers && !grew && status.has_value();
  std::printf("soak: %s\n", ok ? "clean" : grew ? "FAILED: memory grew" : "FAILED");
  return ok ? 0 : 1;
}

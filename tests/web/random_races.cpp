// Random races for the tests of the web module and of the page: racesim
// scripts from a seed, the same scripts for the same seed in every suite,
// clicked where the keypad's hot areas are.
//
//   random_races --seed N --count N
//
// prints the scripts as a JSON array of strings. The lines are written out
// here rather than by the script writer: they take every form the parser
// reads (a left button named, CR LF line ends), which the writer never
// gives.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/keypad.h"
#include "game/timers.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

// Small, seeded and the same everywhere: mulberry32.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}

  double Next() {
    state_ += 0x6d2b79f5u;
    std::uint32_t t = state_;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
  }
  // A whole number from `low` to `high`.
  int Int(int low, int high) {
    return low + static_cast<int>(std::floor(Next() * (high - low + 1)));
  }
  // One of the values, each as likely as its weight.
  template <typename T>
  T Pick(const std::vector<std::pair<int, T>>& weighted) {
    int total = 0;
    for (const auto& [weight, value] : weighted) total += weight;
    double r = Next() * total;
    for (const auto& [weight, value] : weighted)
      if ((r -= weight) < 0) return value;
    return weighted.back().second;
  }

 private:
  std::uint32_t state_;
};

// Timer5's events, from millisecond 0.
constexpr int kRaceTickMs = Info(TimerId::Timer5).interval_ms;

struct Timed {
  std::int64_t ms;
  std::string line;
};

std::string Text(int x, int y) {
  return std::to_string(x) + " " + std::to_string(y);
}

// A race of random clicks: the keys most, their edges, points off them,
// drags, double clicks and the other buttons, often on a race tick's
// millisecond, and now and then a snapshot. Every other race has a driver too, who starts, opens
// the throttle and shifts up at random times, so that some races reach the finish among the noise
// and others blow the engine.
std::string RandomScript(Random& random, int index) {
  std::vector<Timed> timed;
  const auto add = [&](std::int64_t ms, std::string line) {
    timed.push_back({ms, std::move(line)});
  };
  const auto in_key = [&](int key) {
    const ControlRect& r = kHotAreaRect[key - 1];
    const int x = r.left + random.Int(0, r.width - 1);
    return Text(x, r.top + random.Int(0, r.height - 1));
  };
  const auto anywhere = [&] {
    const int x = random.Int(-20, kFormClientWidth + 20);
    return Text(x, random.Int(-20, kFormClientHeight + 20));
  };
  const bool driven = index % 2 == 0;
  const std::int64_t end = driven ? random.Int(35000, 60000) : random.Int(20000, 60000);
  std::int64_t t = random.Int(0, 300);
  if (driven || random.Next() < 0.8) add(t, "key 5");
  if (driven) {
    // Key 3 takes no click before the countdown's end, some two seconds in.
    std::int64_t shift = t + random.Int(2100, 2800);
    add(t + random.Int(200, 900), "key 2");
    for (int gear = 1; gear <= 6; ++gear, shift += random.Int(1000, 3500)) add(shift, "key 3");
  }
  int snaps = 0;
  while (t < end - 50) {
    const int step = random.Int(40, 1500), burst = random.Int(1, 6), pause = random.Int(1500, 5000);
    t += random.Pick<int>({{6, step}, {2, 0}, {1, burst}, {1, pause}});
    // Often on a race tick's millisecond, where a click's order against the
    // tick shows.
    if (random.Next() < 0.4) t += (kRaceTickMs - t % kRaceTickMs) % kRaceTickMs;
    const int key = driven ? random.Pick<int>({{3, 4}, {3, 6}, {1, 5}})
                           : random.Pick<int>({{5, 2}, {3, 3}, {2, 1}, {2, 4}, {2, 6}, {1, 5}});
    const auto place = [&] { return random.Next() < 0.8 ? in_key(key) : anywhere(); };
    const auto button = [&] {
      return random.Pick<std::string_view>({{3, "left"}, {1, "right"}, {1, "middle"}});
    };
    const auto later = [&](int low, int high) { return t + random.Int(low, high); };
    enum Kind { kKey, kClick, kDrag, kDouble, kOther, kSnap };
    switch (random.Pick<Kind>(
        {{10, kKey}, {3, kClick}, {2, kDrag}, {2, kDouble}, {2, kOther}, {1, kSnap}})) {
      case kKey:
        add(t, "key " + std::to_string(key));
        break;
      case kClick: {
        const Point centre = KeyCentre(key);
        add(t, "click " + (random.Next() < 0.5 ? Text(centre.x, centre.y) : place()));
        break;
      }
      case kDrag: {
        const std::string b(button());
        const std::int64_t up = later(0, 400);
        add(t, "press " + place() + " " + b);
        add(up, "release " + place() + (b == "left" ? "" : " " + b));
        break;
      }
      case kDouble: {
        // As a platform reports one: press, release, the second press, release.
        const std::string at = place();
        const std::int64_t first = t + random.Int(0, 30);
        const std::int64_t second = first + random.Int(20, 200);
        add(t, "press " + at);
        add(first, "release " + at);
        add(second, "dblclick " + at);
        add(second + random.Int(0, 30), "release " + at + " left");
        break;
      }
      case kOther: {
        const std::string at = place();
        const std::string b = random.Next() < 0.5 ? "right" : "middle";
        add(t, "press " + at + " " + b);
        add(later(0, 200), "release " + at + " " + b);
        break;
      }
      case kSnap:
        add(t, "snap random_" + std::to_string(index) + "_" + std::to_string(++snaps));
        break;
    }
  }
  // In time order; lines of one moment keep the order they were made in.
  std::stable_sort(timed.begin(), timed.end(),
                   [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
  std::vector<std::string> lines = {"# random race " + std::to_string(index) +
                                    (driven ? ", driven" : "")};
  for (const Timed& line : timed) lines.push_back(std::to_string(line.ms) + " " + line.line);
  lines.push_back(std::to_string(std::max(end, timed.empty() ? 0 : timed.back().ms)) + " end");
  const char* line_end = random.Next() < 0.1 ? "\r\n" : "\n";
  std::string script;
  for (std::size_t i = 0; i < lines.size(); ++i) script += (i == 0 ? "" : line_end) + lines[i];
  return script + "\n";
}

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

bool ParseCount(const char* text, long long& value) {
  const std::string_view word(text);
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc{} && result.ptr == word.data() + word.size() && value >= 0 &&
         value <= 0xffffffffLL;
}

}  // namespace
}  // namespace Unit1

int main(int argc, char** argv) {
  long long seed = -1, count = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    long long& value = arg == "--seed" ? seed : count;
    if ((arg != "--seed" && arg != "--count") || !Unit1::ParseCount(argv[i + 1], value)) seed = -2;
  }
  if (argc != 5 || seed < 0 || count < 0) {
    std::fputs("usage: random_races --seed N --count N\n", stderr);
    return 2;
  }
  Unit1::Random random(static_cast<std::uint32_t>(seed));
  std::string out = "[";
  for (int n = 1; n <= count; ++n)
    out += (n == 1 ? "" : ",\n") + Unit1::Json(Unit1::RandomScript(random, n));
  out += "]\n";
  return std::fputs(out.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

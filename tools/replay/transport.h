#pragma once
// A replay to study: a script's race shown as its video shows it, at any
// millisecond, forward or back, a frame at a time, or played at one of a few
// speeds. Every screen of a replay (the page, racesim's window) moves
// through the race with this one transport and paints what it shows.
//
// The position is a millisecond from 0 to the script's end. What shows
// there is the video's frame at that millisecond: the last refresh at or
// before it (refresh n at RefreshMoment(n)), and no later than the last
// refresh before the end. The game there is the game after every event of
// the refresh's millisecond; its road picture and lit keys are those the
// refresh left shown.
//
// The game is a value: copies of it are kept every half second of the race
// on the way forward, so going back replays from the nearest copy before,
// and no seek runs more than half a second of the race beyond what it must.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/display_refresh.h"
#include "game/headless.h"
#include "race/keys.h"
#include "road/scene.h"
#include "tools/replay/frames.h"
#include "tools/replay/script.h"

namespace Unit1 {

// The speeds a replay plays at, as replay time over real time.
struct ReplaySpeed {
  int num;
  int den;
  constexpr double Factor() const { return static_cast<double>(num) / den; }
};
inline constexpr std::array<ReplaySpeed, 5> kReplaySpeeds{{{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}}};
inline constexpr int kNormalSpeed = 2;  // index of 1/1

// Frames between the game's kept copies: half a second of the race.
inline constexpr std::int64_t kFramesBetweenCopies = 30;

class ReplayTransport {
 public:
  // The actions of a parsed script; shows frame 0, paused, at normal speed.
  explicit ReplayTransport(std::vector<ScriptAction> actions);
  // Its games follow their displays through pointers into itself.
  ReplayTransport(const ReplayTransport&) = delete;
  ReplayTransport& operator=(const ReplayTransport&) = delete;

  // The script's end: the last position.
  std::int64_t End() const { return end_; }
  // Frames of its video: the refreshes before the end, at least one.
  std::int64_t Frames() const { return frames_; }
  // The position, a whole millisecond from 0 to End().
  std::int64_t Position() const { return position_; }
  // The frame shown there, 0 to Frames() - 1.
  std::int64_t Frame() const { return now_.frame; }
  // Its millisecond, RefreshMoment(Frame()), at or before the position.
  std::int64_t FrameMoment() const { return RefreshMoment(now_.frame); }

  // Moves to millisecond `ms`, held to 0 to End(); play goes on from there.
  void SeekTo(std::int64_t ms);
  // Moves `count` frames on (back when negative) from the frame shown, to
  // that frame's millisecond, held to the first and last frames. A frame
  // step is for looking at: it pauses there, on every screen alike.
  void StepFrames(std::int64_t count);

  bool Playing() const { return playing_; }
  // Plays on from the position; from the end, from the start again.
  void Play();
  void Pause();
  void TogglePlay() { playing_ ? Pause() : Play(); }
  // Index into kReplaySpeeds.
  int SpeedIndex() const { return speed_; }
  const ReplaySpeed& Speed() const { return kReplaySpeeds[static_cast<std::size_t>(speed_)]; }
  // Held to the speeds there are.
  void SetSpeed(int index);
  // While playing, moves on by `real_ms` of real time at the speed; play
  // stops at the end. Parts of a millisecond add up over calls. Returns
  // whether the frame shown changed.
  bool Elapse(double real_ms);

  // What the frame shows: the game at its millisecond, the road picture and
  // the keys lit (index 0 for key 1). The road is blank before the first
  // refresh that showed a frame.
  const HeadlessGame& game() const { return now_.play; }
  const Display& display() const { return now_.play.display(); }
  const RoadFrame& Road() const { return now_.road; }
  const std::array<bool, kKeyCount>& Lit() const { return now_.refresh.LitShown(); }
  // Bumped whenever the frame shown changes: a screen paints again only then.
  std::uint64_t Serial() const { return serial_; }

  // Games kept so far, for tests and the curious.
  std::size_t CopiesKept() const { return copies_.size(); }
  // Refreshes run since the transport was made: the work its moves took.
  std::int64_t RefreshesRun() const { return refreshes_run_; }

 private:
  // The game at a refresh, after it, with what that refresh left shown.
  struct State {
    HeadlessGame play;
    DisplayRefresh refresh;
    RoadFrame road;
    std::size_t next_action = 0;
    std::int64_t frame = 0;
  };
  // Makes `now_` show `frame`, from the nearest state at or before it.
  void ShowFrame(std::int64_t frame);
  // Runs `now_` on to its next refresh, keeping a copy where one falls due.
  void RunToNextFrame();
  // Points `state`'s game at its own display refresh.
  static void Follow(State& state);

  std::vector<ScriptAction> actions_;
  std::int64_t end_;
  std::int64_t frames_;
  State now_;
  // copies_[k] is the state at frame k * kFramesBetweenCopies.
  std::vector<State> copies_;
  std::int64_t position_ = 0;
  double carried_ms_ = 0;  // part of a millisecond played and not yet moved
  bool playing_ = false;
  int speed_ = kNormalSpeed;
  std::uint64_t serial_ = 0;
  std::int64_t refreshes_run_ = 0;
};

}  // namespace Unit1

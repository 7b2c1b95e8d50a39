#pragma once
// A whole running game: the race, its road and the keys' availability in one
// plain value. The program creates exactly one, which keeps one race per run;
// tests and tools create and copy as many as they like. Copies share nothing.

#include "race/window.h"
#include "road/road.h"

namespace Unit1 {

struct Game : Road {
  // Key 5: arms the countdown; the next tick begins it.
  void Image15Click(Window& form);
  // The race tick, every 60 ms: countdown step, then race step.
  void Timer5Timer(Window& form);
  // Start values of the race state and the first frame of the road.
  void FormCreate(Window& form);

  bool operator==(const Game&) const = default;

 private:
  void CountdownStep(Window& form);
  void RaceStep(Window& form);
  void WriteDrivetrain(Window& form);
  void Finish(Window& form);
};

}  // namespace Unit1

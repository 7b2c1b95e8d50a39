#pragma once
// The handset window as the screen of a replay: a window that replays,
// handed the headless game's display after each of its events and drawn
// into a picture of its whole client area.

#include <QImage>

#include "tools/video/sampler.h"
#include "ui/form1.h"

namespace Unit1 {

class HandsetScreen : public Screen {
 public:
  // `form` replays (TForm1::Replay) and outlives the screen.
  explicit HandsetScreen(TForm1& form);

  int width() const override { return picture_.width(); }
  int height() const override { return picture_.height(); }
  void Start(HeadlessGame& play) override;
  void Refresh() override { form_.Refresh(); }
  Picture Shot() override;

 private:
  TForm1& form_;
  QImage picture_;
};

}  // namespace Unit1

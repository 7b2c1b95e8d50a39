// Whatever is typed into the distance box: it is taken, nothing else moves,
// and the next dashboard write replaces it.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "game/game.h"
#include "road/scene.h"
#include "tests/ui/ui_test_support.h"

namespace {

using Unit1::Control;

struct Typed {
  const char* name;
  QString text;
};

void PrintTo(const Typed& c, std::ostream* os) {
  *os << c.name;
}

class DistanceBox : public ::testing::TestWithParam<Typed> {
 protected:
  void SetUp() override {
    program_ = kestrel::testing::StartProgram();
    program_->Form1.show();
  }
  std::unique_ptr<kestrel::Program> program_;
};

TEST_P(DistanceBox, TakesAnyTextAndChangesNothingElse) {
  Unit1::TForm1& form = program_->Form1;
  const Unit1::Game game_before = form.game;
  const QString speed_before = form.Label7.Text();
  form.Edit4.setFocus();
  form.Edit4.end(false);
  // One key event per code point, as a keyboard or input method sends them.
  for (const uint code_point : GetParam().text.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code_point), 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
    QCoreApplication::sendEvent(&form.Edit4, &press);
  }
  kestrel::testing::RunEventLoopFor(50);

  const QString shown = form.Edit4.text();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("0")));
  for (const QChar c : GetParam().text) {
    if (c.isPrint()) {
      EXPECT_TRUE(shown.contains(c)) << "lost U+" << int{c.unicode()};
    }
  }
  EXPECT_TRUE(form.game == game_before) << "the game changed";
  EXPECT_EQ(form.Label7.Text(), speed_before);

  // The race's next tick writes the distance again.
  form.game.Race_On = true;
  form.game.Timer5Timer(form);
  EXPECT_EQ(form.Edit4.text(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DistanceBox,
    ::testing::Values(Typed{"Digits", QStringLiteral("1999")},
                      Typed{"Long", QString(5000, QLatin1Char('9'))},
                      Typed{"NonAscii", QStringLiteral("Расстояние 距離 \U0001F3C1")},
                      Typed{"ControlCharacters", QStringLiteral("\x01\t\x1b\x7f\r")},
                      Typed{"Mixed", QStringLiteral("12,5 m; <b>%s</b>")}),
    [](const auto& info) { return info.param.name; });

}  // namespace

// One application object for every window test, offscreen.

#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrel::KeepFixedPixels();
  testing::InitGoogleTest(&argc, argv);
  kestrel::Application application(argc, argv);
  return RUN_ALL_TESTS();
}

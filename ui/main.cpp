// Project1: the handset racing demo.

#include <cstdio>

#include "ui/application.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  if (const auto problem = kestrel::MissingDisplay()) {
    std::fprintf(stderr, "Project1: %s\n", problem->c_str());
    return 1;
  }
  kestrel::KeepFixedPixels();
  kestrel::Application application(argc, argv);
  kestrel::Program program;
  program.Form1.show();
  return application.exec();
}

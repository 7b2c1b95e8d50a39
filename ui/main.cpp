// Project1: the handset racing demo.

#include "ui/application.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  if (!kestrel::PrepareToShowWindows("Project1")) return 1;
  kestrel::Application application(argc, argv);
  kestrel::Program program;
  program.Form1.show();
  return application.exec();
}

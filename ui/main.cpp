// Project1: the handset racing demo.

#include <filesystem>
#include <string>

#include "ui/application.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  // Messages go under the name the program was started by, as an installed
  // command's do.
  const std::string name =
      argc > 0 && argv[0][0] ? std::filesystem::path(argv[0]).filename().string() : "Project1";
  if (!kestrel::PrepareToShowWindows(name.c_str())) return 1;
  kestrel::Application application(argc, argv);
  kestrel::Program program;
  program.Form1.show();
  return application.exec();
}

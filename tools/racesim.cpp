// racesim: replays a scripted race on the virtual clock and prints the game's
// state after every race tick as CSV.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/replay.h"

namespace {

constexpr int kInputError = 2;

int Usage() {
  std::cerr
      << "usage: racesim [--snap-dir DIR] SCRIPT        (SCRIPT may be - for standard input)\n";
  return kInputError;
}

}  // namespace

int main(int argc, char** argv) {
  std::string snap_dir, script_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--snap-dir" && i + 1 < argc && snap_dir.empty()) {
      snap_dir = argv[++i];
    } else if (script_path.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      script_path = arg;
    } else {
      return Usage();
    }
  }
  if (script_path.empty()) return Usage();

  if (!snap_dir.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(snap_dir, error) || access(snap_dir.c_str(), W_OK) != 0) {
      std::cerr << "racesim: snapshot folder " << snap_dir << " is not a writable folder\n";
      return kInputError;
    }
  }

  std::ifstream file;
  if (script_path != "-") {
    file.open(script_path);
    if (!file) {
      std::cerr << "racesim: cannot read " << script_path << '\n';
      return kInputError;
    }
  }
  std::istream& in = script_path == "-" ? std::cin : file;
  const Unit1::ParsedScript script = Unit1::ParseScript(in, !snap_dir.empty());
  if (script.error) {
    std::cerr << "racesim: " << script_path << ":" << script.error->line << ": "
              << script.error->message << '\n';
    return kInputError;
  }
  const std::string failure = Unit1::RunScript(script.actions, snap_dir, std::cout);
  if (!failure.empty()) {
    std::cerr << "racesim: " << failure << '\n';
    return 1;
  }
  return 0;
}

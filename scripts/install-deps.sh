#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those missing;
# given package names, those instead:
#   scripts/install-deps.sh [PACKAGE...]
set -euo pipefail

packages=(
  g++ cmake make pkg-config git clang-format
  qt6-base-dev libjpeg62-turbo-dev fonts-liberation2 fonts-inter
  qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libxtst-dev
  # A window manager that offers minimise and maximise on every frame, for the
  # end-to-end tests of what a desktop may do to the windows.
  openbox
  # Qt's Wayland platform, for desktops without X; weston and XWayland give
  # the end-to-end tests a Wayland desktop where Qt would otherwise choose it.
  qt6-wayland weston xwayland
  # The test command validates the installed desktop entry and metainfo,
  # and builds the Debian package (dpkg-shlibdeps) and checks it.
  desktop-file-utils appstream lintian dpkg-dev
  # Videos of races are written with FFmpeg's libraries (H.264 through
  # libx264, VP9 through libvpx, FFV1); the tests read them back with ffprobe.
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  # The web version: Emscripten builds the core in WebAssembly, and the test
  # command replays races in it with node against racesim.
  emscripten nodejs
)
# On x86 the tests also cross-build the race core for 64-bit ARM and run it
# under emulation, to show its traces are the same there.
if [[ $(dpkg --print-architecture) == amd64 ]]; then
  packages+=(g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user)
fi

if [[ $# -gt 0 ]]; then
  packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

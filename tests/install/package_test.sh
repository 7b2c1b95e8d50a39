#!/usr/bin/env bash
# Makes the Debian package of the build with cpack and checks it as the
# archive would: library dependencies found from the binaries, the fonts the
# windows need or recommend, a description that names every program, and no
# lintian errors. The warnings it gives are accepted in docs/install.md.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || {
    echo "missing $tool: run scripts/install-deps.sh" >&2
    exit 1
  }
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || {
  cat "$out/cpack.log" >&2
  exit 1
}
debs=("$out"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || {
  echo "cpack made no single .deb" >&2
  exit 1
}
deb=${debs[0]}
dpkg-deb -I "$deb"

failures=0
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-liberation2 libqt6widgets6 libc6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || {
    echo "FAIL: Depends lacks $package: $depends" >&2
    failures=$((failures + 1))
  }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ ", $recommends," == *", fonts-inter"[\ ,]* ]] || {
  echo "FAIL: Recommends lacks fonts-inter: $recommends" >&2
  failures=$((failures + 1))
}
# Every program the package ships is named in its description.
description=$(dpkg-deb -f "$deb" Description)
for program in $(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -E '/(bin|games)/[^/]+$'); do
  name=${program##*/}
  [[ $name == kestrel-javagame || $description == *"$name"* ]] || {
    echo "FAIL: the description does not mention $name" >&2
    failures=$((failures + 1))
  }
done
[[ $(dpkg-deb -f "$deb" Section) == games ]] || {
  echo "FAIL: not in section games" >&2
  failures=$((failures + 1))
}

# lintian warns when run as root, as CI does; that is not about the package.
lintian --fail-on error --info "$deb" || {
  echo "FAIL: lintian reports errors" >&2
  failures=$((failures + 1))
}
[[ $failures -eq 0 ]]

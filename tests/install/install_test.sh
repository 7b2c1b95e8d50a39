#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user would, and checks what
# arrived: every file in its place and nothing else, stripped programs that
# run, icons at the size their folder names, and a desktop entry and metainfo
# that the freedesktop and AppStream validators accept.
#   install_test.sh BUILD_DIR APP_ID COMMAND GAMESDIR BINDIR DATADIR MANDIR \
#                   ICON_SIZES [EXTRA_FILE...]
set -euo pipefail
build=$1 app_id=$2 command=$3 gamesdir=$4 bindir=$5 datadir=$6 mandir=$7 sizes=$8
shift 8

for tool in desktop-file-validate appstreamcli readelf gzip; do
  command -v "$tool" >/dev/null || {
    echo "missing $tool: run scripts/install-deps.sh" >&2
    exit 1
  }
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expected=(
  "$gamesdir/$command"
  "$bindir/racesim"
  "$datadir/applications/$app_id.desktop"
  "$datadir/metainfo/$app_id.metainfo.xml"
  "$datadir/icons/hicolor/scalable/apps/$app_id.svg"
  "$mandir/man6/$command.6.gz"
  "$mandir/man1/racesim.1.gz"
  "$datadir/doc/$command/copyright"
  "$datadir/doc/$command/changelog.gz"
  "$@"
)
for size in ${sizes//;/ }; do
  expected+=("$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png")
done

# The same set, no file missing and none unexpected.
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) ||
  fail "installed files differ from the expected ones (< expected, > installed)"

for program in "$gamesdir/$command" "$bindir/racesim" "$@"; do
  [[ $program == "$bindir"/* || $program == "$gamesdir"/* ]] || continue
  [[ -x $prefix/$program ]] || fail "$program is not executable"
  if readelf -S "$prefix/$program" 2>/dev/null | grep -q '\.debug_info'; then
    fail "$program is not stripped by cmake --install --strip"
  fi
done

# The installed tool runs on its own.
output=$(printf '0 end\n' | "$prefix/$bindir/racesim" -) || fail "installed racesim failed"
[[ ${output%%,*} == ms ]] || fail "installed racesim printed no CSV header: $output"

# Without a display the installed game says so, under the name it was started by.
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/$gamesdir/$command" 2>&1) &&
  fail "$command ran without a display"
[[ $message == "$command: No display"* ]] || fail "$command without a display said: $message"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in ${sizes//;/ }; do
  png=$prefix/$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ -f $png ]] || continue
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [[ "$width $height" == "$size $size" ]] || fail "${size}x${size} icon is ${width}x${height}"
done

for page in "$prefix/$mandir"/man*/*.gz "$prefix/$datadir/doc/$command/changelog.gz"; do
  gzip -t "$page" || fail "$page is not gzip"
done

desktop=$prefix/$datadir/applications/$app_id.desktop
if [[ -f $desktop ]]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
  grep -qx "Exec=$command" "$desktop" || fail "the desktop entry does not start $command"
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
  grep -qx "Categories=Game;.*" "$desktop" || fail "the desktop entry is not in category Game"
fi

metainfo=$prefix/$datadir/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
fi

[[ $failures -eq 0 ]] || exit 1
echo "installed and valid: ${#expected[@]} files"

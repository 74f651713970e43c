#!/usr/bin/env bash
# Run as a test: scripts/run --no-build on a machine without the outside
# programs the main job needs names each one with its package and ends
# before it starts anything (no suite root is made).
#   main_job_missing_tools.sh <source folder> <build folder>
set -uo pipefail
top=$1 build=$2 seen=""
work=$(mktemp -d "${TMPDIR:-/tmp}/main-job-tools-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A PATH with only what the script needs before its check.
mkdir "$work/bin"
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin" NORVALENT_BUILD_DIR="$build" NORVALENT_ROOT="$work/root" \
  "$work/bin/bash" "$top/scripts/run" --no-build 2>&1)
status=$?
fail() { echo "FAILED: $*" >&2; echo "$out${seen:+ / $seen}" >&2; exit 1; }
((status == 1)) || fail "status $status, not 1"
for named in "timeout (package coreutils)" "Xvfb (package xvfb)" "xdotool (package xdotool)" \
  "xwd (package x11-apps)" "xwdtopnm (package netpbm)" "ps (package procps)"; do
  [[ $out == *"$named"* ]] || fail "the missing $named is not named"
done
[[ ! -e $work/root ]] || fail "a suite root was made"
# The scripts' default root is the programs' own: without HOME the user
# database's home, and a relative XDG_DATA_HOME (not valid) ignored.  A
# user the database does not know (a container's bare uid) has none, and
# the main job then says what to set; a stand-in getent that knows nobody
# shows that for every user (a display named: the X tools are not needed).
mkdir "$work/nobody"
printf '#!/bin/sh\nexit 2\n' >"$work/nobody/getent"
chmod +x "$work/nobody/getent"
own=$(getent passwd "$(id -u)" | cut -d: -f6)
[[ $own == /* ]] || own=""
for users in "$PATH" "$work/nobody:$PATH"; do
  [[ $users == "$PATH" ]] && expected=${own:+$own/.local/share/norvalent} || expected=""
  for data in "" rel/data; do
    seen=$(env -u HOME -u NORVALENT_ROOT XDG_DATA_HOME="$data" PATH="$users" bash -c \
      'set -euo pipefail; source "$1/scripts/user-folders.bash"; default_root' _ "$top" 2>&1)
    [[ $seen == "$expected" ]] || fail "the default root without HOME (XDG_DATA_HOME '$data', PATH $users)"
  done
done
seen=$(env -u HOME -u NORVALENT_ROOT -u XDG_DATA_HOME DISPLAY=:unused PATH="$work/nobody:$PATH" NORVALENT_BUILD_DIR="$build" \
  bash "$top/scripts/run" --no-build 2>&1)
status=$?
((status == 1)) && [[ $seen == *"No home folder, where the suite root is by default: set HOME, or name a suite root"* ]] ||
  fail "the main job without a home folder (status $status)"
seen=$(env -u NORVALENT_ROOT HOME=/h/one XDG_DATA_HOME=/d/two bash -c \
  'set -euo pipefail; source "$1/scripts/user-folders.bash"; default_root' _ "$top" 2>&1)
[[ $seen == /d/two/norvalent ]] || fail "the default root in an absolute XDG_DATA_HOME"
# A relative NORVALENT_ROOT is a folder of the one the script was started in.
seen=$(cd "$work" && NORVALENT_ROOT=rel/root bash -c \
  'set -euo pipefail; source "$1/scripts/user-folders.bash"; default_root' _ "$top" 2>&1)
[[ $seen == "$work/rel/root" ]] || fail "a relative NORVALENT_ROOT"
# A picture of a window is written beside itself, whatever TMPDIR names (a
# full or small /tmp); one that cannot be written is said, and no file is
# left.  A stand-in xwd gives a small picture without a display.
mkdir "$work/x" "$work/pictures"
printf '#!/bin/sh\nppmmake white 8 8 | pnmtoxwd 2>/dev/null\n' >"$work/x/xwd"
chmod +x "$work/x/xwd"
for window in -root 42; do
  seen=$(TMPDIR="$work/no-such-folder" PATH="$work/x:$PATH" bash -c \
    'source "$1/scripts/pictures.bash"; picture "$2" "$3"' _ "$top" "$window" "$work/pictures/shot.png" 2>&1) &&
    [[ -s $work/pictures/shot.png && -z $seen ]] || fail "the picture of window $window with TMPDIR unusable: $seen"
  rm "$work/pictures/shot.png"
done
seen=$(PATH="$work/x:$PATH" bash -c 'source "$1/scripts/pictures.bash"; picture -root "$2"' _ "$top" \
  "$work/no-such-folder/shot.png" 2>&1)
status=$?
((status == 1)) && [[ $seen == "No picture of the window was written to $work/no-such-folder/shot.png: "*"No such file"* ]] ||
  fail "a picture that cannot be written (status $status)"
echo "$out"

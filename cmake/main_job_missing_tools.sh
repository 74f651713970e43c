#!/usr/bin/env bash
# Run as a test: scripts/run --no-build on a machine without the outside
# programs the main job needs names each one with its package and ends
# before it starts anything (no suite root is made).
#   main_job_missing_tools.sh <source folder> <build folder>
set -uo pipefail
top=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/main-job-tools-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A PATH with only what the script needs before its check.
mkdir "$work/bin"
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin" NORVALENT_BUILD_DIR="$build" NORVALENT_ROOT="$work/root" \
  "$work/bin/bash" "$top/scripts/run" --no-build 2>&1)
status=$?
fail() { echo "FAILED: $*" >&2; echo "$out" >&2; exit 1; }
((status == 1)) || fail "status $status, not 1"
for named in "timeout (package coreutils)" "Xvfb (package xvfb)" "xdotool (package xdotool)" \
  "xwd (package x11-apps)" "xwdtopnm (package netpbm)" "ps (package procps)"; do
  [[ $out == *"$named"* ]] || fail "the missing $named is not named"
done
[[ ! -e $work/root ]] || fail "a suite root was made"
echo "$out"

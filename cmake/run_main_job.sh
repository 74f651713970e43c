#!/usr/bin/env bash
# Run as a test: the main job runs from a program folder that holds only
# what the main_job target builds (with the configuration files the build
# copies beside it), in a fresh suite root without a session runtime folder.
# It runs twice on the same root; each run must end well, print no Qt
# warning, show the sample's tile in the document manager and leave in the
# suite root only the suite's own files.
#   run_main_job.sh <source folder> <build folder> <main_job's programs>...
set -euo pipefail
top=$1 build=$2
shift 2
check=$build/main_job_check
rm -rf "$check"
mkdir -p "$check/bin"

# The programs, the files main_job builds into the program folder for them,
# and every file there that the build copies rather than makes
# (configuration, help, the links).
mapfile -t built < <(ninja -C "$build" -t inputs main_job | sed -n 's|^bin/||p')
built+=("$@")
declare -A wanted=()
for name in "${built[@]}"; do wanted[$name]=1; done
for file in "$build"/bin/*; do
  name=${file##*/}
  if [[ -n ${wanted[$name]:-} || -L $file ]] || ! head -c 4 "$file" | grep -q 'ELF'; then
    # Hard links: a program finds its folder through /proc/self/exe.
    cp -al "$file" "$check/bin/" 2>/dev/null || cp -a "$file" "$check/bin/"
  fi
done

root=$check/root
fail() { echo "FAILED: $*" >&2; exit 1; }
# White pixels in the document area of a picture of the document manager
# (right of the folder tree): a tile's page is white, the empty area grey.
tile_pixels() {
  local w h
  read -r w h < <(pngtopnm "$1" | pamfile | sed -n 's/.*, \([0-9]*\) by \([0-9]*\) .*/\1 \2/p')
  pngtopnm "$1" | pamcut -left $((w * 3 / 10)) -top $((h / 10)) -width $((w * 7 / 10)) -height $((h * 7 / 10)) |
    ppmhist -noheader | awk '$1 == 255 && $2 == 255 && $3 == 255 { n += $5 } END { print n + 0 }'
}
# The main job twice on the same root: the second run finds what the first
# left (its journal rows, its documents, its pictures) and must do all its
# work again.
# The second run, where a mount namespace can be made (and neither the
# sources nor the build are in /tmp), on a machine whose /tmp is read-only
# (and so has no room): its virtual X servers and the pictures of the
# windows do without it.
readonly_tmp=()
if [[ $(realpath "$check") != /tmp/* && $(realpath "$top") != /tmp/* ]] && unshare -m true 2>/dev/null; then
  readonly_tmp=(unshare -m sh -c 'mount -t tmpfs -o ro tmpfs /tmp && exec env -u TMPDIR "$@"' sh)
fi
for run in 1 2; do
  log=$check/run$run.log
  status=0
  within=()
  leftover=
  if ((run == 2)); then
    within=("${readonly_tmp[@]}")
    # A port controller of this root as a run killed half way leaves it
    # (marked by a run that has ended): the run ends it before its device
    # steps, and says so.
    (cd "$root/c/Norvalent/Program" && NORVALENT_ROOT="$root" NORVALENT_MAIN_JOB="$$:0" QT_QPA_PLATFORM=offscreen \
      exec setsid "$check/bin/Porter" -n >/dev/null 2>&1) &
    leftover=$!
  fi
  "${within[@]}" env -u XDG_RUNTIME_DIR -u NORVALENT_PROVIDED_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
    NORVALENT_ROOT="$root" NORVALENT_BUILD_DIR="$check" NORVALENT_VIEW_SECONDS=2 XDG_DATA_HOME="$check/data" \
    "$top/scripts/run" --no-build >"$log" 2>&1 || status=$?
  echo "=== run $run"
  cat "$log"
  if [[ -n $leftover ]]; then
    ended=true
    [[ -e /proc/$leftover && $(ps -o stat= -p "$leftover") != Z* ]] && ended=false
    kill "$leftover" 2>/dev/null || true
    wait "$leftover" 2>/dev/null || true
    $ended || fail "the port controller an earlier run left was not ended in run $run"
    grep -q "^Ending the device programs an earlier run on this suite root left running" "$log" ||
      fail "run $run did not say it ended the port controller an earlier run left"
  fi
  ((status == 0)) || fail "run $run of the main job ended with $status"
  grep -q "Receive row $run: finished, no error, 3 pages" "$log" || fail "run $run did not receive the sample fax"
  grep -q '^Send journal row .*Finished' "$log" || fail "the fax sender's job did not finish in run $run"
  if grep -n 'QStandardPaths\|^Qt\|qt\.[a-z.]*:\|^QObject::\|^QWidget::\|This plugin does not support' "$log"; then
    fail "Qt warned in run $run"
  fi
  left=$(cd "$root" && ls -A | LC_ALL=C sort | tr '\n' ' ')
  # The lock file stays: removing it could let two runs take two locks at once.
  [[ $left == ".main-job.lock Dispatcher.png Logbook.png PageGlass.png Paperdesk.png c registry.sqlite run " ]] ||
    fail "the suite root holds after run $run: $left"
  [[ $(stat -c %a "$root/run") == 700 ]] || fail "the runtime folder is not owner-only"
  white=$(tile_pixels "$root/Paperdesk.png")
  ((white > 1000)) || fail "the document manager showed no tile in run $run ($white white pixels)"
done
rm -rf "$check"

#!/usr/bin/env bash
# Run as a test: the main job runs from a program folder that holds only
# what the main_job target builds (with the configuration files the build
# copies beside it), in a fresh suite root without a session runtime folder.
# It must end well, print no Qt warning, and leave in the suite root only
# the suite's own files.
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
log=$check/run.log
status=0
env -u XDG_RUNTIME_DIR -u NORVALENT_PROVIDED_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
  NORVALENT_ROOT="$root" NORVALENT_BUILD_DIR="$check" NORVALENT_VIEW_SECONDS=2 \
  "$top/scripts/run" --no-build >"$log" 2>&1 || status=$?
cat "$log"
fail() { echo "FAILED: $*" >&2; exit 1; }
((status == 0)) || fail "the main job ended with $status"
grep -q 'Receive row 1: result 0, pages 3' "$log" || fail "the main job did not receive the sample fax"
grep -q '^Send journal row .*Finished' "$log" || fail "the fax sender's job did not finish"
if grep -n 'QStandardPaths\|^Qt\|qt\.[a-z]*:' "$log"; then fail "Qt warned"; fi
left=$(cd "$root" && ls -A | sort | tr '\n' ' ')
[[ $left == "Dispatcher.png Logbook.png PageGlass.png Paperdesk.png c registry.sqlite run " ]] || fail "the suite root holds: $left"
[[ $(stat -c %a "$root/run") == 700 ]] || fail "the runtime folder is not owner-only"
rm -rf "$check"

#!/usr/bin/env bash
# Run as a test: scripts/run --no-build on a machine without the outside
# programs the main job needs names each one with its package and ends
# before it starts anything (no suite root is made).
#   main_job_missing_tools.sh <source folder> <build folder>
set -uo pipefail
top=$1 build=$2 seen=""
work=$(mktemp -d "${TMPDIR:-/tmp}/main-job-tools-XXXXXX") || exit 1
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

# The device programs found on the root before anything runs.  Stand-ins
# named as the programs (copies of sleep) work on it as the environment of
# each says: one a killed run left (its run gone: a mark whose process
# number another process now has), one of a run that still runs, one no
# main job started (a session of the suite), one of another root.  A fake
# build's installer ends the run once the programs are dealt with.
mkdir -p "$work/stand-in" "$work/build/bin"
for name in Porter DevSim Switchboard; do cp "$(command -v sleep)" "$work/stand-in/$name"; done
printf '#!/bin/sh\nexit 0\n' >"$work/build/bin/Porter"
printf '#!/bin/sh\necho "The installer ran."\nexit 7\n' >"$work/build/bin/SuiteSetup"
chmod +x "$work/build/bin/"*
root=$work/main-job-root
stand_ins=()
trap 'kill "${stand_ins[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# stand_in PROGRAM ROOT MARK (MARK "" for none): its process in $stand_in.
stand_in() {
  local mark=(-u NORVALENT_MAIN_JOB)
  [[ -n $3 ]] && mark=("NORVALENT_MAIN_JOB=$3")
  env "${mark[@]}" NORVALENT_ROOT="$2" "$work/stand-in/$1" 300 &
  stand_in=$!
  stand_ins+=("$stand_in")
  for _ in $(seq 100); do [[ $(readlink "/proc/$stand_in/exe") == */"$1" ]] && break; sleep 0.05; done
}
runs() { [[ -e /proc/$1 && $(ps -o stat= -p "$1") != Z* ]]; }
main_job() {
  seen=$(env -u NORVALENT_MAIN_JOB DISPLAY=:unused NORVALENT_ROOT="$root" NORVALENT_BUILD_DIR="$work/build" \
    bash "$top/scripts/run" --no-build 2>&1)
}
alive="$$:$(cut -d' ' -f22 "/proc/$$/stat")"
# Each case: what stands in the way, and what the run must say.
for case in session other-run claimed other-user; do
  rm -rf "$root"
  mkdir -p "$root"
  touch "$root/.virtual-display.kept"
  case $case in
    session) stand_in Porter "$root" "" ;;
    other-run) stand_in DevSim "$root/" "$alive" ;;
    claimed)
      echo "$alive" >"$root/.main-job"
      stand_in=
      ;;
    other-user)
      ((EUID == 0)) && command -v setpriv >/dev/null || continue
      chmod 711 "$work"
      setpriv --reuid=65534 --regid=65534 --clear-groups env NORVALENT_MAIN_JOB="$$:0" NORVALENT_ROOT="$root" \
        "$work/stand-in/Switchboard" 300 &
      stand_in=$!
      stand_ins+=("$stand_in")
      for _ in $(seq 100); do [[ $(readlink "/proc/$stand_in/exe") == */Switchboard ]] && break; sleep 0.05; done
      # Where that user cannot reach the stand-in (a private TMPDIR), the case is passed over.
      [[ $(readlink "/proc/$stand_in/exe") == */Switchboard ]] || continue
      ;;
  esac
  main_job
  status=$?
  case $case in
    session) words="outside a main job (process $stand_in Porter): a session of the suite" ;;
    other-user) words="outside a main job (process $stand_in Switchboard of the user $(id -nu 65534))" ;;
    *) words="Another main job runs on this suite root (process $$); wait for it or end it." ;;
  esac
  ((status == 1)) && [[ $seen == *"$words"* && $seen != *"The installer ran."* ]] || fail "$case: status $status"
  [[ -z $stand_in ]] || runs "$stand_in" || fail "$case: the program in the way was ended"
  [[ -e $root/.virtual-display.kept ]] || fail "$case: the run cleared the files of the run in the way"
  if [[ $case == claimed ]]; then [[ $(cat "$root/.main-job") == "$alive" ]] || fail "$case: the claim was lost"; fi
  kill "${stand_ins[@]}" 2>/dev/null
  wait 2>/dev/null
  stand_ins=()
done
# What a killed run left, under each spelling of the root, is ended: its
# device programs (one whose file a rebuild replaced), and its other
# processes (a step's shell); the same program of another root (one with a
# newline after this one's name) runs on.  The killed run's claim names a
# process that has ended but whose parent has not taken its status.
rm -rf "$root"
mkdir -p "$root"
touch "$root/.virtual-display.left"
exec {zombie_out}< <(perl -e 'if (my $p = fork) { print "$p\n"; close STDOUT; sleep 300 } else { exit 0 }')
stand_ins+=("$!")
read -r zombie <&"$zombie_out"
for _ in $(seq 100); do [[ $(ps -o stat= -p "$zombie") == Z* ]] && break; sleep 0.05; done
echo "$zombie:$(cut -d' ' -f22 "/proc/$zombie/stat")" >"$root/.main-job"
stand_in Porter "$root/" "$$:0"
left=$stand_in
stand_in DevSim "$root/./" "99999999:1"
left="$left $stand_in"
cp "$(command -v sleep)" "$work/stand-in/step-shell"
stand_in step-shell "$root" "$$:0"
left="$left $stand_in"
mkdir -p "$work/rebuilt"
cp "$(command -v sleep)" "$work/rebuilt/Switchboard"
env NORVALENT_MAIN_JOB="$$:0" NORVALENT_ROOT="$root" "$work/rebuilt/Switchboard" 300 &
stand_ins+=("$!")
left="$left $!"
for _ in $(seq 100); do [[ $(readlink "/proc/$!/exe") == */Switchboard ]] && break; sleep 0.05; done
rm "$work/rebuilt/Switchboard"
stand_in DevSim "$root"$'\n'"/x" ""
other=$stand_in
main_job
status=$?
ending=$(grep "^Ending the device programs an earlier run on this suite root left running (process " <<<"$seen")
((status == 7)) && [[ $seen == *"The installer ran."* ]] || fail "the programs a killed run left (status $status)"
for process in $left; do
  [[ " ${ending//[()]/ } " == *" $process "* ]] || fail "the program $process a killed run left is not named"
  ! runs "$process" || fail "the program $process a killed run left runs on"
done
runs "$other" || fail "the program of another root was ended"
[[ ! -e $root/.virtual-display.left && ! -e $root/.main-job ]] || fail "the run left its own files: $(ls -A "$root")"
echo "$out"

# Sourced by scripts/run: the suite's programs that work on a suite root,
# and which main job started them.  A main job marks the programs it starts
# with NORVALENT_MAIN_JOB=<its process>:<its start time>; the start time
# tells the run from a later process that was given the same number.

# The start time of process $1 (field 22 of its stat, counted after the
# name, which may hold spaces and parentheses); fails without that process.
process_start() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -r -a fields <<<"${stat##*) }"
  [[ -n ${fields[19]:-} ]] && printf '%s\n' "${fields[19]}"
}

# True while process $1 runs (one that has ended and waits for its parent
# to take its status runs no more).
process_runs() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  [[ ${stat##*) } != Z* ]]
}

# True while the main job of the mark $1 runs (one that has ended and waits
# for its parent to take its status holds the root no more).
main_job_alive() {
  local pid=${1%%:*} start=${1#*:} now
  [[ $pid =~ ^[0-9]+$ && -n $start ]] || return 1
  now=$(process_start "$pid") && [[ $now == "$start" ]] && process_runs "$pid"
}

# Sets the variable named $3 to the value of $2 in the environment of
# process $1, whole (newlines kept: the entries are told apart by their
# NULs); fails when it has none or cannot be read.
process_variable() {
  local -n value_of=$3
  local entry
  entry=$(grep -zm1 "^$2=" "/proc/$1/environ" 2>/dev/null | tr -d '\0'; echo .)
  entry=${entry%.}
  [[ -n $entry ]] || return 1
  # shellcheck disable=SC2034 # a name reference: the caller's variable
  value_of=${entry#"$2"=}
}

# Sets the variable named $2 to the suite root process $1 works on, in the
# normal form of realpath -m ("" for none); a relative one is a folder of
# the process's own.
process_root() {
  local -n root_of=$2
  local named
  root_of=
  process_variable "$1" NORVALENT_ROOT named || return 0
  [[ -n $named ]] || return 0
  [[ $named == /* ]] || named=$(readlink "/proc/$1/cwd")/$named
  root_of=$(realpath -zm -- "$named" | tr -d '\0'; echo .)
  root_of=${root_of%.}
}

# The processes of the programs named ($2...) that work on the suite root
# $1, each as "<process> <program> <whose>": whose is "mine" (this user's,
# marked by the main job NORVALENT_MAIN_JOB names), "ended" (this user's,
# marked by a main job that has ended), "main-job:<process>" (marked by
# another main job that runs), "none" (this user's, unmarked: a session of
# the suite or a program its menu started) or "user:<name>" (another
# user's).  This user's processes of any other program that a main job of
# the root which has ended marked (its shells, its bounded waits) come as
# "ended" too: they would go on with that run's steps beside the next one.
root_processes() {
  local wanted proc exe name pid found mark whose named program
  wanted=$(realpath -zm -- "$1" | tr -d '\0'; echo .)
  wanted=${wanted%.}
  shift
  for proc in /proc/[0-9]*; do
    exe=$(readlink "$proc/exe" 2>/dev/null) || continue
    # A program whose file was replaced while it ran (a rebuild) reads so.
    exe=${exe% (deleted)}
    name=${exe##*/}
    named=0
    for program in "$@"; do [[ $name == "$program" ]] && named=1; done
    pid=${proc#/proc/}
    if ((!named)); then
      if ! [[ -O $proc ]] || ! process_variable "$pid" NORVALENT_MAIN_JOB mark || [[ -z $mark ]]; then continue; fi
      if [[ $mark == "${NORVALENT_MAIN_JOB:-}" ]] || main_job_alive "$mark"; then continue; fi
    fi
    process_root "$pid" found
    [[ -n $found && $found == "$wanted" ]] || continue
    if [[ ! -O $proc ]]; then
      whose="user:$(stat -c %U "$proc" 2>/dev/null || echo unknown)"
    elif ! process_variable "$pid" NORVALENT_MAIN_JOB mark || [[ -z $mark ]]; then
      whose=none
    elif [[ $mark == "${NORVALENT_MAIN_JOB:-}" ]]; then
      whose=mine
    elif main_job_alive "$mark"; then
      whose="main-job:${mark%%:*}"
    else
      whose=ended
    fi
    echo "$pid $name $whose"
  done
  return 0
}

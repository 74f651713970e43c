# Sourced by the scripts: the user's own folders, found as the suite's
# programs find them.  HOME, else the user database's home ("" when the
# user has neither); an XDG folder that is not an absolute path is not
# valid and is ignored.
user_home() {
  if [[ -n ${HOME:-} ]]; then
    printf '%s\n' "$HOME"
  else
    local home
    home=$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6)
    [[ $home == /* ]] && printf '%s\n' "$home"
  fi
  return 0
}
# The XDG folder in the variable named $1, else $2 under the home ("" without one).
user_folder() {
  local value=${!1:-} home
  if [[ $value == /* ]]; then
    printf '%s\n' "$value"
    return
  fi
  home=$(user_home)
  [[ -n $home ]] && printf '%s/%s\n' "$home" "$2"
  return 0
}
# The default suite root: NORVALENT_ROOT (a relative one in the current
# folder, as the programs take it), else norvalent in the user's data
# folder; "" when the user has no home folder.
default_root() {
  if [[ -n ${NORVALENT_ROOT:-} ]]; then
    if [[ $NORVALENT_ROOT == /* ]]; then
      printf '%s\n' "$NORVALENT_ROOT"
    else
      printf '%s/%s\n' "$PWD" "$NORVALENT_ROOT"
    fi
    return
  fi
  local data
  data=$(user_folder XDG_DATA_HOME .local/share)
  [[ -n $data ]] && printf '%s/norvalent\n' "$data"
  return 0
}

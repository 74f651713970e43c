# Sourced by the scripts: a picture of a window on the display.
# Writes the picture of the window $1 (-root: the whole screen) as the PNG
# file $2, or says why it cannot and leaves no file.  pnmtopng keeps its
# input in a temporary file: it goes into the picture's folder, so that a
# small or full /tmp does not cost the picture.
picture() {
  local why status window=(-id "$1")
  [[ $1 == -root ]] && window=(-root)
  why=$(set -o pipefail
        xwd -silent "${window[@]}" | xwdtopnm 2>/dev/null | TMPDIR=$(dirname "$2") pnmtopng 2>&1 >"$2") && return 0
  status=$?
  rm -f "$2"
  echo "No picture of the window was written to $2: ${why:-its tools ended with status $status}." >&2
  return 1
}

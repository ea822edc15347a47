#!/usr/bin/env bash
# x_server_gone_in_box.sh BIN-DIR
# The X server goes away while an error box is shown, the start-up error box
# (the description is missing: runtime_probe_missing) and an error box at
# run time (a picture refused when first painted: refused_picture_probe).
# Qt ends a program whose display connection broke with exit code 1 from
# within the box's own loop; the panel must end so, never by a crash on the
# way out (the application object was once torn down under the open box).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 BIN-DIR" >&2; exit 2; }
bin_dir=$1

# The error box: a viewable top-level window titled as the box is.
box_of() {
  local pid=$1 title=$2 w
  process_running "$pid" || return 1
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$title" ]] && return 0
  done
  return 1
}

for probe in "runtime_probe_missing:Application Error" refused_picture_probe:refused_picture_probe; do
  program=${probe%%:*} title=${probe#*:}
  x_start
  start_panel "$bin_dir/$program" "$program"
  pid=$PANEL_PID
  wait_for 30 "the error box of $program" box_of "$pid" "$title" || {
    cat "$FAULT_TMP/$program.err" >&2
    fail "$program showed no error box titled '$title'"
  }
  kill -KILL "$X_XVFB_PID"
  wait "$X_XVFB_PID" 2>/dev/null || true
  X_XVFB_PID=''
  wait_exit "$pid" 20
  printf '%s ended with exit code %s after the X server went away under its error box\n' "$program" "$EXIT_CODE"
  [[ $EXIT_CODE == 1 ]] || { sed 's/^/  stderr: /' "$FAULT_TMP/$program.err" >&2; fail "exit code $EXIT_CODE, not 1 ($program)"; }
  x_stop
done

#!/usr/bin/env bash
# refused_pictures.sh PROBE COUNT
# A window of COUNT group boxes, each with a picture refused when it is
# first painted: each failure gets its error box, one box at a time (the
# next once the one before is closed), never a box opened from within the
# loop of another, whose stack would grow with the number of failures. The
# probe runs with a small stack (256 KiB) so that boxes nested that way would
# exhaust it. After the last box the panel runs on, and ends with exit code
# 0 on SIGTERM. A second run ends on SIGTERM while failures still wait for
# their boxes: the box up closes, the rest are not shown, exit code 0.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 2)) || { echo "usage: $0 PROBE COUNT" >&2; exit 2; }
bin=$1 count=$2 name=$(basename "$1")
message='JPEG error #41.'

# The error boxes shown now (viewable top-level windows titled as the box
# is, the program's title; the application window that carries the taskbar
# entry has that title too, and is 1 x 1) in BOXES.
boxes_of() {
  local pid=$1 w width
  BOXES=()
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$name" ]] || continue
    width=$(xwininfo -id "$w" 2>/dev/null | awk '/^ *Width:/ { print $2 }')
    ((${width:-0} > 1)) && BOXES+=("$w")
  done
  return 0
}
# True once a box other than PREVIOUS is up (or the process has ended).
next_box() {
  local pid=$1 previous=$2 w
  process_running "$pid" || return 0
  boxes_of "$pid"
  for w in "${BOXES[@]}"; do
    [[ $w != "$previous" ]] && return 0
  done
  return 1
}
reported() { grep -cxF "$message" "$FAULT_TMP/$1.err" 2>/dev/null || true; }

x_start
(
  ulimit -s 256
  exec "$bin" </dev/null >"$FAULT_TMP/run.out" 2>"$FAULT_TMP/run.err"
) &
pid=$!
FAULT_PIDS+=("$pid")
previous=''
for ((i = 1; i <= count; i++)); do
  wait_for 30 "error box $i" next_box "$pid" "$previous" || fail "no error box $i of $count"
  process_running "$pid" || { cat "$FAULT_TMP/run.err" >&2; fail "$name ended at error box $i of $count"; }
  ((${#BOXES[@]} == 1)) || fail "${#BOXES[@]} error boxes at once at box $i of $count"
  previous=${BOXES[0]}
  timeout 5 xdotool windowactivate --sync "$previous" 2>/dev/null || true
  xdotool key --clearmodifiers Return
done
# The last box closed: no other comes, each failure was reported once, and
# the panel runs on.
gone() { boxes_of "$pid"; ((${#BOXES[@]} == 0)); }
wait_for 30 "the last error box to close" gone || fail "an error box is still up after $count"
process_running "$pid" || { cat "$FAULT_TMP/run.err" >&2; fail "$name ended after its error boxes"; }
window_of "$pid" || fail "$name shows no window after its error boxes"
[[ $(reported run) == "$count" ]] || fail "$(reported run) failures reported, not $count"
kill -TERM "$pid"
wait_exit "$pid" 15
printf '%s error boxes one at a time; then SIGTERM: exit code %s\n' "$count" "$EXIT_CODE"
[[ $EXIT_CODE == 0 ]] || fail "exit code $EXIT_CODE on SIGTERM, not 0"

# SIGTERM under the first box, with failures waiting for theirs.
(
  ulimit -s 256
  exec "$bin" </dev/null >"$FAULT_TMP/ended.out" 2>"$FAULT_TMP/ended.err"
) &
pid=$!
FAULT_PIDS+=("$pid")
wait_for 30 "the first error box" next_box "$pid" '' || fail "no error box"
kill -TERM "$pid"
wait_exit "$pid" 15
printf 'SIGTERM under the first of %s error boxes: exit code %s\n' "$count" "$EXIT_CODE"
[[ $EXIT_CODE == 0 ]] || { cat "$FAULT_TMP/ended.err" >&2; fail "exit code $EXIT_CODE on SIGTERM under an error box, not 0"; }

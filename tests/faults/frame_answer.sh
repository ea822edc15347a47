#!/usr/bin/env bash
# frame_answer.sh PANEL-BINARY FORM WINDOW-MANAGER BOTTOM
# Where the main window is when it is first mapped, under a window manager
# (tests/faults/frame_answer_wm.c) that answers the request for the frame's
# size at once, only when the program maps its first window, half a second
# late (after the program's show), or never. Answered at once or late, the window is mapped
# with its client area inside the stored outer place and size, and nothing
# moves it afterwards (no jump); never answered, it still comes up, with its
# client area at the stored place and size, as where no frame is drawn.
# BOTTOM is the frame's bottom edge the window manager draws for this window:
# 7 with a sizing border, 3 without.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 4)) || { echo "usage: $0 PANEL-BINARY FORM WINDOW-MANAGER BOTTOM" >&2; exit 2; }
bin=$1 form=$2 wm=$3 bottom=$4

# The main window's stored outer place and size (the root's own lines).
stored() { awk -v key="$1" '$1 == key && $2 == "=" && /^    [A-Z]/ { print $3; exit }' "$form"; }
left=$(stored Left) top=$(stored Top) width=$(stored Width) height=$(stored Height)
[[ -n $left && -n $top && -n $width && -n $height ]] || fail "no stored place and size in $form"

X_WINDOW_MANAGER=none x_start
for mode in prompt late slow never; do
  "$wm" "$mode" >"$FAULT_TMP/$mode.wm" 2>"$FAULT_TMP/$mode.wm.err" &
  wm_pid=$!
  FAULT_PIDS+=("$wm_pid")
  wm_ready() { grep -qx ready "$FAULT_TMP/$mode.wm"; }
  wait_for 10 "the window manager ($mode)" wm_ready || fail "the window manager did not start ($mode)"

  start_panel "$bin" "$mode"
  # The main window: the first window larger than the taskbar entry's 1 x 1.
  main_mapped() { awk '$1 == "map" && $5 > 1 { found = 1 } END { exit !found }' "$FAULT_TMP/$mode.wm"; }
  wait_for 30 "the main window ($mode)" main_mapped || fail "no main window was mapped ($mode)"
  # Time for a correction after the map to show, if one came.
  sleep 1
  kill -TERM "$PANEL_PID"
  wait_exit "$PANEL_PID" 10
  [[ $EXIT_CODE == 0 ]] || fail "exit code $EXIT_CODE on SIGTERM, not 0 ($mode)"
  stop_process "$wm_pid"

  if [[ $mode == never ]]; then
    expected="$left $top $width $height"
  else
    # The frame answered: left 3, right 5, top 20, and the bottom.
    expected="$((left + 3)) $((top + 20)) $((width - 8)) $((height - 20 - bottom))"
  fi
  read -r main mapped < <(awk '$1 == "map" && $5 > 1 { print $2, $3 " " $4 " " $5 " " $6; exit }' "$FAULT_TMP/$mode.wm")
  printf '%s: main window mapped at %s (client area x y width height)\n' "$mode" "$mapped"
  [[ $mapped == "$expected" ]] || fail "$mode: mapped at $mapped, not at $expected"
  moved=$(awk -v w="$main" -v at="$expected" '
    $1 == "map" && $2 == w { seen = 1; next }
    seen && $1 == "configure" && $2 == w && ($3 " " $4 " " $5 " " $6) != at { print }' "$FAULT_TMP/$mode.wm")
  [[ -z $moved ]] || fail "$mode: moved after its map: $moved"
done
echo "ok"

#!/usr/bin/env bash
# three_copies.sh PANEL-BINARY
# Three copies of the same panel run at once without disturbing each other:
# each shows its own window; closing the second leaves the first and the
# third running with their windows shown; each ends with exit code 0 when
# closed, and none writes anything on its error output.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")

x_start
pids=() windows=()
for i in 1 2 3; do
  start_panel "$bin" "$name-$i"
  pids+=("$PANEL_PID")
done
for i in 0 1 2; do
  wait_window "${pids[$i]}"
  windows+=("$WINDOW")
done
[[ ${windows[0]} != "${windows[1]}" && ${windows[1]} != "${windows[2]}" && ${windows[0]} != "${windows[2]}" ]] ||
  fail "the copies share a window: ${windows[*]}"
for i in 0 1 2; do
  title=$(xdotool getwindowname "${windows[$i]}")
  [[ -n $title ]] || fail "copy $((i + 1)) has no title"
  [[ $title == "$(xdotool getwindowname "${windows[0]}")" ]] || fail "copy $((i + 1)) is titled '$title'"
done

# The second goes; the others stay, still shown.
close_until_ended "${pids[1]}" "${windows[1]}" 15 || true
wait_exit "${pids[1]}" 5
code=$EXIT_CODE
[[ $code == 0 ]] || fail "copy 2 exited with code $code"
sleep 0.5
for i in 0 2; do
  process_running "${pids[$i]}" || fail "copy $((i + 1)) ended when copy 2 was closed"
  xwininfo -id "${windows[$i]}" | grep -q 'Map State: IsViewable' || fail "copy $((i + 1)) no longer shows its window"
done

# Then the third and the first, each on its own close.
for i in 2 0; do
  close_until_ended "${pids[$i]}" "${windows[$i]}" 15 || true
  wait_exit "${pids[$i]}" 5
  code=$EXIT_CODE
  [[ $code == 0 ]] || fail "copy $((i + 1)) exited with code $code"
done
for i in 1 2 3; do
  [[ ! -s $FAULT_TMP/$name-$i.err ]] || { cat "$FAULT_TMP/$name-$i.err" >&2; fail "copy $i wrote on stderr"; }
done
printf 'Three copies of %s ran at once and each ended with exit code 0 on its own close.\n' "$name"

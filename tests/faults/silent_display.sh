#!/usr/bin/env bash
# silent_display.sh PANEL-BINARY
# A display that accepts the connection and never answers, or sends half a
# set-up reply and stops: the panel does not wait for good; it ends on its
# own with the runtime-error report and exit code 217 within 10 s (+ a
# second of slack for a loaded machine), as where no display is there at all.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A display number whose abstract socket nobody holds.
number=''
for n in $(seq 375 399); do
  if ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && [[ ! -e /tmp/.X11-unix/X$n ]]; then
    number=$n
    break
  fi
done
[[ -n $number ]] || fail "no free display number"

for mode in silent half; do
  python3 "$here/silent_display.py" "$number" "$mode" >"$FAULT_TMP/server.out" 2>&1 &
  server=$!
  FAULT_PIDS+=("$server")
  wait_for 10 "the $mode display" grep -q listening "$FAULT_TMP/server.out" || fail "the $mode display did not start"
  start=$(now_us)
  env -u WAYLAND_DISPLAY -u XAUTHORITY DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$bin" </dev/null \
    >"$FAULT_TMP/$mode.out" 2>"$FAULT_TMP/$mode.err" &
  pid=$!
  FAULT_PIDS+=("$pid")
  wait_exit "$pid" 11
  seconds=$((($(now_us) - start) / 1000000))
  printf '%s display: %s ended with exit code %s after %d s\n' "$mode" "$name" "$EXIT_CODE" "$seconds"
  sed 's/^/  stderr: /' "$FAULT_TMP/$mode.err"
  [[ $EXIT_CODE == 217 ]] || fail "exit code $EXIT_CODE, not 217 ($mode display)"
  grep -qE '^Runtime error 217 at [0-9A-F]{8}$' "$FAULT_TMP/$mode.err" || fail "no runtime-error report ($mode display)"
  stop_process "$server"
done
echo "PASS: $name ends with 217 on a display that never answers"

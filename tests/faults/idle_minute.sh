#!/usr/bin/env bash
# idle_minute.sh PANEL-BINARY...
# An idle panel sleeps: from two seconds after its window shows, for a whole
# minute, no thread of it wakes even once (no timer, no poll that times out,
# no flush of a cache). A wake-up is a voluntary switch of one of its
# threads; an idle X server and window manager send nothing. The panels run
# side by side, on one X server.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# >= 1)) || { echo "usage: $0 PANEL-BINARY..." >&2; exit 2; }
idle_seconds=60

# The voluntary switches of every thread of a process, summed.
switches() {
  local total=0 n f
  for f in /proc/"$1"/task/*/status; do
    n=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$f" 2>/dev/null) || n=0
    total=$((total + ${n:-0}))
  done
  printf '%s' "$total"
}

x_start
pids=() names=()
for bin in "$@"; do
  name=$(basename "$bin")
  start_panel "$bin" "$name"
  wait_window "$PANEL_PID"
  pids+=("$PANEL_PID") names+=("$name")
done
sleep 2
before=()
for pid in "${pids[@]}"; do before+=("$(switches "$pid")"); done
sleep "$idle_seconds"
woke=0
for i in "${!pids[@]}"; do
  process_running "${pids[i]}" || fail "${names[i]} ended while idle"
  n=$(($(switches "${pids[i]}") - before[i]))
  printf '%s: %d wake-ups in %d s idle\n' "${names[i]}" "$n" "$idle_seconds"
  ((n == 0)) || woke=1
done
((woke == 0)) || fail "an idle panel woke up"
echo "PASS: no idle panel woke up in $idle_seconds s"

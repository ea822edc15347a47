#!/usr/bin/env bash
# no_thread.sh PANEL-BINARY
# No thread can be made (an address space too small for a thread's stack):
# a panel that cannot start as it should ends on its own, with the
# runtime-error report and exit code 217 (or Qt's 1), within 20 s, and never
# waits for good; one that still comes up ends with exit code 0 on SIGTERM.
# The limits are those at which Qt's session-bus connection once waited for
# good for its thread, deaf to SIGTERM, SIGHUP and its X server's end, and
# (then 96 MB) at which no keyboard map could be made and Qt then waited for
# good for its display reader. Since the programs start with a UTF-8
# character type (half a megabyte of locale data mapped), 96 MB is where
# Qt's font database runs out of memory as Qt fills it, and Qt crashes
# inside its own code (a failed allocation it does not check), which no
# program can prevent; 98 MB is the nearest limit at which memory runs out
# at a thread again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")
command -v prlimit >/dev/null || fail "prlimit is not installed (util-linux)"

x_start
for limit in 92000000 98000000 104000000; do
  prlimit --as="$limit" "$bin" </dev/null >"$FAULT_TMP/$limit.out" 2>"$FAULT_TMP/$limit.err" &
  pid=$!
  FAULT_PIDS+=("$pid")
  shown() { process_ended "$pid" || window_of "$pid"; }
  if wait_for 20 "$name to end or show its window" shown; then
    outcome=$(process_running "$pid" && echo 'came up' || echo 'ended on its own')
  else
    outcome='neither ended nor showed its window in 20 s (a busy machine, or a start-up that waits)'
  fi
  if process_running "$pid"; then
    # The signal goes once the runtime's handler is in: on a busy machine
    # the program may still be being loaded, and a signal then would meet
    # its default action (exit status 143). The panel may also end on its
    # own at the same moment as the signal comes; whichever ends it, the
    # exit code says so: 0 for SIGTERM, 217 or 1 for the panel's own end.
    wait_caught "$pid" "$bin"
    kill -TERM "$pid" 2>/dev/null || true
    wait_exit "$pid" 10
    printf 'address space %s: %s %s; SIGTERM: exit code %s\n' "$limit" "$name" "$outcome" "$EXIT_CODE"
  else
    wait_exit "$pid" 1
    printf 'address space %s: %s ended with exit code %s\n' "$limit" "$name" "$EXIT_CODE"
  fi
  sed 's/^/  stderr: /' "$FAULT_TMP/$limit.err"
  [[ $EXIT_CODE == 0 || $EXIT_CODE == 217 || $EXIT_CODE == 1 ]] ||
    fail "exit code $EXIT_CODE, not 0 on SIGTERM or 217 or 1 on its own (address space $limit)"
  if [[ $EXIT_CODE == 217 ]]; then
    grep -qE '^Runtime error 217 at [0-9A-F]{8}$' "$FAULT_TMP/$limit.err" || fail "no runtime-error report (address space $limit)"
  fi
done

#!/usr/bin/env bash
# sigterm_at_startup.sh PANEL-BINARY
# SIGTERM while the panel starts (a session that ends as the program comes
# up) ends it cleanly with exit code 0, whatever step of start-up it is in:
# sent as soon as the runtime catches the signal (its first step), and after
# a few delays on the way to the shown window, and while the display does
# not answer at all (the X server stopped), so that start-up waits on it.
# Also once the window is shown.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")

x_start
for delay in 0 0.01 0.03 0.06 0.1 0.2 0.4 shown; do
  start_panel "$bin" "$name-$delay"
  pid=$PANEL_PID
  # Before the runtime's handler is in, the process is still being loaded
  # and the signal's default action applies; that moment is not the panel's.
  # The delays count from the moment the handler is in.
  wait_caught "$pid" "$bin"
  process_running "$pid" || fail "$name ended before SIGTERM (delay $delay)"
  if [[ $delay == shown ]]; then
    wait_window "$pid"
  else
    sleep "$delay"
  fi
  kill -TERM "$pid"
  wait_exit "$pid" 15
  code=$EXIT_CODE
  printf 'SIGTERM %s: %s exited with code %s\n' "$delay" "$name" "$code"
  [[ $code == 0 ]] || { cat "$FAULT_TMP/$name-$delay.err" >&2; fail "exit code $code, not 0 (delay $delay)"; }
  [[ ! -s $FAULT_TMP/$name-$delay.err ]] || { cat "$FAULT_TMP/$name-$delay.err" >&2; fail "$name wrote on stderr"; }
done

# A display that does not answer: the server is stopped, so the connection
# is accepted by the system but never set up, and start-up waits in it.
kill -STOP "$X_XVFB_PID"
start_panel "$bin" "$name-stuck"
pid=$PANEL_PID
wait_caught "$pid" "$bin"
# Start-up goes on to the display and waits in it: the system accepts the
# connection for the stopped server, and its set-up is never answered. The
# connection is a socket beyond the runtime's own pair for its signals.
on_display() { (($(find "/proc/$1/fd" -lname 'socket:*' 2>/dev/null | wc -l) > 2)); }
wait_for 120 "$name to connect to the display" on_display "$pid" || fail "$name never connected to the display"
process_running "$pid" || fail "$name ended before SIGTERM while the display did not answer"
kill -TERM "$pid"
wait_exit "$pid" 15
code=$EXIT_CODE
kill -CONT "$X_XVFB_PID"
printf 'SIGTERM while the display does not answer: %s exited with code %s\n' "$name" "$code"
[[ $code == 0 ]] || { cat "$FAULT_TMP/$name-stuck.err" >&2; fail "exit code $code, not 0 (display not answering)"; }

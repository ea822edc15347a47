#!/usr/bin/env bash
# x_server_gone.sh PANEL-BINARY
# The X server goes away while the panel runs: the panel must end on its
# own, within 20 s, and not by a crash. Its exit code is Qt's choice (Qt
# ends a program whose display connection broke with exit code 1); the test
# prints it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")

x_start
start_panel "$bin" "$name"
pid=$PANEL_PID
wait_window "$pid"

# The server dies at once, as a crashed or killed server would.
kill -KILL "$X_XVFB_PID"
wait "$X_XVFB_PID" 2>/dev/null || true
X_XVFB_PID=''
wait_exit "$pid" 20
code=$EXIT_CODE
printf '%s ended with exit code %s after the X server went away\n' "$name" "$code"
sed 's/^/  stderr: /' "$FAULT_TMP/$name.err"
# 128 + a signal number is a death by signal: a crash on the way out
# (SIGSEGV, SIGABRT, SIGBUS) is a fault of the program.
((code < 128)) || fail "$name died by signal $((code - 128))"

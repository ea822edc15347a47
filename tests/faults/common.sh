# shellcheck shell=bash
# Shared by the run-time fault tests: the project's virtual X server (from
# scripts/lib.sh), starting a panel on it and finding its window, and the
# test's verdict. Sourced; the caller sets `set -euo pipefail`.
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

FAULT_TMP=$(mktemp -d "${TMPDIR:-/tmp}/panels-fault.XXXXXX")
FAULT_PIDS=()

fault_cleanup() {
  local pid
  for pid in "${FAULT_PIDS[@]}"; do
    stop_process "$pid"
  done
  x_stop
  rm -rf "$FAULT_TMP"
}
trap fault_cleanup EXIT
exit_on_signals

fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# start_panel BINARY NAME: starts the panel in the background with its
# output in $FAULT_TMP/NAME.out and .err; its process id goes to PANEL_PID.
start_panel() {
  local bin=$1 name=$2
  "$bin" </dev/null >"$FAULT_TMP/$name.out" 2>"$FAULT_TMP/$name.err" &
  PANEL_PID=$!
  FAULT_PIDS+=("$PANEL_PID")
}

# The panel's main window (its largest viewable top-level window), once the
# window manager has framed it; in WINDOW.
window_of() {
  local pid=$1 w best='' best_area=1 info width height
  process_running "$pid" || return 1
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
    height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
    if ((width * height > best_area)); then
      best=$w best_area=$((width * height))
    fi
  done
  [[ -n $best ]] || return 1
  xprop -id "$best" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' || return 1
  WINDOW=$best
}

# wait_window PID: waits (30 s at most) until the panel shows its window.
wait_window() {
  WINDOW=''
  wait_for 30 "the window of process $1" window_of "$1" || fail "process $1 showed no window"
}

# wait_exit PID SECONDS: waits that long at most for the process (a child of
# this shell) to end and puts its exit code in EXIT_CODE; fails when it is
# still running then.
wait_exit() {
  local pid=$1 seconds=$2
  EXIT_CODE=0
  if ! wait_for "$seconds" "process $pid to end" process_ended "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    fail "process $pid was still running $seconds s later (killed)"
  fi
  wait "$pid" || EXIT_CODE=$?
}

# close_window WINDOW: as a user closes it, Alt+F4 on the active window.
close_window() {
  timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers alt+F4
}

# close_until_ended PID WINDOW SECONDS: closes the window as a user does and
# waits for the process to end; a press that arrives while the window manager
# is still handing the focus over to the new window closes nothing (seen on a
# loaded machine just after the window was mapped), so, as a user would, the
# press is repeated every few seconds until the process ends or SECONDS pass.
close_until_ended() {
  local pid=$1 window=$2 seconds=$3 waited=0
  while ((waited < seconds)); do
    close_window "$window"
    wait_for 5 "process $pid to end" process_ended "$pid" 2>/dev/null && return 0
    waited=$((waited + 5))
  done
  return 1
}

# catches_sigterm PID BINARY: true once the process runs BINARY and its
# handler of SIGTERM is in (the SIGTERM bit of its caught signals). Before
# it runs the program, the process is still this shell's child between fork
# and exec, which may hold the test's own trap of SIGTERM; after the exec, a
# caught SIGTERM is the runtime's.
catches_sigterm() {
  local mask exe
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || return 1
  [[ $exe == "$(readlink -f "$2")" ]] || return 1
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((16#$mask >> 14) & 1))
}

# wait_caught PID BINARY: waits until the panel's handler of SIGTERM is in;
# a signal sent before would meet its default action (the end of the
# process, exit status 143), a moment that is not the panel's. On a busy
# machine a program at low priority may take many seconds to be loaded, so
# the wait is on that condition and fails only if it never comes.
wait_caught() {
  wait_for 120 "$(basename "$2") to catch SIGTERM" catches_sigterm "$1" "$2" ||
    fail "process $1 never came to catch SIGTERM"
}

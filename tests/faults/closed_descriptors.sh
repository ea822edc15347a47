#!/usr/bin/env bash
# closed_descriptors.sh PANEL-BINARY
# A panel started with its standard descriptors closed (as some launchers
# start programs), and a library that writes a diagnostic on standard error
# (fontconfig reading a broken configuration file): the panel shows its
# window and runs on, with descriptors 0-2 open on /dev/null, and ends with
# exit code 0 on SIGTERM. The signal socket once took descriptor 2, and the
# first diagnostic ended the panel before it showed a window.
# Too few descriptors to be had (a limit of 8; GLib once aborted the panel,
# exit code 133): the runtime-error report and exit code 217; a low soft
# limit under a higher hard one is raised, and the panel runs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")

printf '<?xml version="1.0"?>\n<fontconfig><broken' >"$FAULT_TMP/fonts.conf"
x_start
for closed in '2' '1 2' '0 1 2'; do
  redirections=''
  for fd in $closed; do redirections+=" $fd>&-"; done
  eval "FONTCONFIG_FILE=\$FAULT_TMP/fonts.conf \"\$bin\" $redirections &"
  pid=$!
  FAULT_PIDS+=("$pid")
  wait_window "$pid"
  for fd in $closed; do
    [[ $(readlink "/proc/$pid/fd/$fd") == /dev/null ]] ||
      fail "descriptor $fd is $(readlink "/proc/$pid/fd/$fd"), not /dev/null (closed: $closed)"
  done
  kill -TERM "$pid"
  wait_exit "$pid" 15
  printf 'descriptors %s closed: %s showed its window and ended with exit code %s\n' "$closed" "$name" "$EXIT_CODE"
  [[ $EXIT_CODE == 0 ]] || fail "exit code $EXIT_CODE, not 0 (closed: $closed)"
done

start_limited() {
  prlimit --nofile="$1" "$bin" </dev/null >/dev/null 2>"$FAULT_TMP/limited.err" &
  pid=$!
  FAULT_PIDS+=("$pid")
}
start_limited 8
wait_exit "$pid" 15
printf 'at most 8 descriptors: %s ended with exit code %s\n' "$name" "$EXIT_CODE"
[[ $EXIT_CODE == 217 ]] || { cat "$FAULT_TMP/limited.err" >&2; fail "exit code $EXIT_CODE, not 217 (8 descriptors)"; }
[[ $(cat "$FAULT_TMP/limited.err") == 'Runtime error 217 at 00000000' ]] ||
  fail "stderr: $(cat "$FAULT_TMP/limited.err") (8 descriptors)"
start_limited 8:64
wait_window "$pid"
kill -TERM "$pid"
wait_exit "$pid" 15
printf 'soft limit 8 under a hard one of 64: %s showed its window and ended with exit code %s\n' "$name" "$EXIT_CODE"
[[ $EXIT_CODE == 0 ]] || fail "exit code $EXIT_CODE, not 0 (soft limit 8)"

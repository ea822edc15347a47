#!/usr/bin/env bash
# tests/sanitizers/programs.sh BIN-DIR
# Each of the four panels, as built in BIN-DIR with AddressSanitizer, its
# leak checker and UndefinedBehaviorSanitizer (build-asan), is started on a
# virtual X server with a window manager, shown, and closed as a user closes
# it (Alt+F4 through the window manager); then once more, ended by SIGTERM.
# Each run must end with exit code 0 and without a single sanitizer report:
# no memory error, no undefined behaviour, no leak but the platform's own
# allocations listed in tests/sanitizers/lsan.supp.
set -euo pipefail
# shellcheck source=tests/faults/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../faults/common.sh"
(($# == 1)) || { echo "usage: $0 BIN-DIR" >&2; exit 2; }
bin_dir=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Every report is an error; leaks are looked for at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

x_start
failures=0
for panel in "${PANELS[@]}"; do
  for ending in close sigterm; do
    run=$panel-$ending
    start=$(now_us)
    start_panel "$bin_dir/$panel" "$run"
    pid=$PANEL_PID
    wait_window "$pid"
    if [[ $ending == close ]]; then
      close_until_ended "$pid" "$WINDOW" 60 || true
    else
      kill -TERM "$pid"
    fi
    wait_exit "$pid" 60
    seconds=$(( ($(now_us) - start) / 1000000 ))
    if [[ $EXIT_CODE != 0 ]] || grep -qE 'Sanitizer|runtime error:' "$FAULT_TMP/$run.err"; then
      printf 'FAIL %s (%s): exit code %s\n' "$panel" "$ending" "$EXIT_CODE"
      cat "$FAULT_TMP/$run.err"
      failures=$((failures + 1))
    else
      printf 'ok   %s (%s): exit code 0, no sanitizer report (%s s)\n' "$panel" "$ending" "$seconds"
    fi
  done
done
((failures == 0)) || fail "$failures run(s) with a sanitizer report or a wrong exit code"

#!/usr/bin/env bash
# Exit codes and failure texts of a real built program: 0 after a normal end,
# 1 after a failure while the window is built (or any other that no handler
# takes outside the loop), 217 when the runtime cannot set itself up (no
# display to connect to) or a failure is thrown where nothing may pass it on.
set -u
bin=$1
failures=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

check() {  # name expected actual
    if [[ "$2" == "$3" ]]; then
        echo "ok   $1"
    else
        echo "FAIL $1: expected [$2], got [$3]"
        failures=$((failures + 1))
    fi
}

# Runs a program offscreen until it exits or `limit` seconds pass.
run_offscreen() {  # program stderr-file
    QT_QPA_PLATFORM=offscreen "$bin/$1" 2>"$2" &
    local pid=$!
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    wait "$pid"
}

# The description is missing: the start-up error box's text, exit code 1.
run_offscreen runtime_probe_missing "$out/missing.err"
check "missing description exits 1" 1 $?
text=$(tr -d '\r' <"$out/missing.err" | grep -v '^QStandardPaths')
check "missing description text" \
    "Exception EResNotFound in module runtime_probe_missing at XXXXXXXX.|Resource TForm1 not found." \
    "$(echo "$text" | sed -E 's/ at [0-9A-F]{8}\./ at XXXXXXXX./' | paste -sd '|')"
grep -q $'\r$' "$out/missing.err"
check "start-up text lines end in CR LF" 0 $?

# A stored value the runtime refuses.
run_offscreen runtime_probe_broken "$out/broken.err"
check "refused value exits 1" 1 $?
check "refused value text" \
    "Exception EReadError in module runtime_probe_broken at XXXXXXXX.|Error reading Label1.Font.Style: Invalid property value." \
    "$(tr -d '\r' <"$out/broken.err" | grep -v '^QStandardPaths' | sed -E 's/ at [0-9A-F]{8}\./ at XXXXXXXX./' | paste -sd '|')"

# A failure no handler takes, once the window is built and outside the loop:
# the start-up report and exit code 1, as while building; and one thrown
# where nothing may pass it on: the runtime-error report and exit code 217.
# Neither aborts.
run_offscreen runtime_probe_escaping "$out/escaping.err"
check "failure after building exits 1" 1 $?
check "failure after building text" \
    "Exception EOutOfMemory in module runtime_probe_escaping at XXXXXXXX.|Out of memory." \
    "$(tr -d '\r' <"$out/escaping.err" | grep -v '^QStandardPaths' | sed -E 's/ at [0-9A-F]{8}\./ at XXXXXXXX./' | paste -sd '|')"
# A second main window asked for: the start-up report, exit code 1.
run_offscreen runtime_probe_two_windows "$out/two.err"
check "second main window exits 1" 1 $?
check "second main window text" \
    "Exception EInvalidOperation in module runtime_probe_two_windows at XXXXXXXX.|The main window is already made: a program has one window, not also TForm1." \
    "$(tr -d '\r' <"$out/two.err" | grep -v '^QStandardPaths' | sed -E 's/ at [0-9A-F]{8}\./ at XXXXXXXX./' | paste -sd '|')"
# The show command given after the window is made: the same.
run_offscreen runtime_probe_late_show "$out/late.err"
check "late show command exits 1" 1 $?
check "late show command text" \
    "Exception EInvalidOperation in module runtime_probe_late_show at XXXXXXXX.|The show command is given before the main window is made." \
    "$(tr -d '\r' <"$out/late.err" | grep -v '^QStandardPaths' | sed -E 's/ at [0-9A-F]{8}\./ at XXXXXXXX./' | paste -sd '|')"
run_offscreen runtime_probe_noexcept "$out/noexcept.err"
check "failure through a function that lets nothing out exits 217" 217 $?
check "its runtime error line" "Runtime error 217 at 00000000" "$(grep -v '^QStandardPaths' "$out/noexcept.err")"

# A normal run ended as a desktop session ends it, or by Ctrl+C in its
# terminal: SIGTERM, SIGHUP and SIGINT give exit code 0. (A shell starts a
# background job with SIGINT ignored; the probe is started as the job in
# front would be, with SIGINT at its default.)
# The signal goes once the probe's handler of it is in (and half a second
# later, into its loop): a slow start (a loaded machine, the sanitizers)
# would otherwise meet the default action, a moment that is not the
# program's.
catches() {  # pid signal-number
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n $mask ]] && (((16#$mask >> ($2 - 1)) & 1))
}
for signal in TERM HUP INT; do
    QT_QPA_PLATFORM=offscreen env --default-signal=INT "$bin/runtime_probe" 2>"$out/probe.err" &
    pid=$!
    number=$(kill -l "$signal")
    for _ in $(seq 600); do
        catches "$pid" "$number" && break
        sleep 0.1
    done
    sleep 0.5
    kill -"$signal" "$pid"
    wait "$pid"
    check "SIG$signal exits 0" 0 $?
done

# No X server to connect to: the runtime-error report and exit code 217.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$bin/runtime_probe" 2>"$out/nox.err"
check "no display exits 217" 217 $?
check "runtime error line" 1 "$(grep -cE '^Runtime error 217 at [0-9A-F]{8}$' "$out/nox.err")"

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "all passed"

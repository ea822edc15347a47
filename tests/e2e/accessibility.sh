#!/usr/bin/env bash
# tests/e2e/accessibility.sh: each panel as a screen reader meets it, over a
# real accessibility bus. On a virtual X server with a window manager
# (x_start), the test starts a session bus of its own and the accessibility
# bus launcher on it (which starts the accessibility bus and its registry),
# says that assistive technology runs (org.a11y.Status.IsEnabled, as a
# screen reader or the desktop's accessibility setting does; at-spi2-core
# 2.62 no longer has ScreenReaderEnabled), starts each program and reads it as an
# assistive-technology client does (tests/e2e/atspi_walk.py, with pyatspi):
# its windows, its tree against its description, the states, the first focus
# and the Tab walk as focus events, the press action of every button, and
# the scroll bars of the window made too small for its controls.
# Everything the test starts is in one process group of its own and is
# stopped after; nothing of it outlives the test.
#
#   accessibility.sh [--bin DIR] [--tree DIR] PANEL...
#       --tree: where the tree of each panel, as read, is written.
#   accessibility.sh boxes ERROR_PROGRAM STARTUP_PROGRAM
#       The error box and the start-up error box as a screen reader meets
#       them (tests/e2e/atspi_box.py): alerts captioned as they are, with
#       their message and a focused OK that their press action closes.
#       ERROR_PROGRAM is the fan panel that fails as its loop starts
#       (panel_show_state 10 error): after OK its window is active again,
#       the focus where it was. STARTUP_PROGRAM has no description
#       (runtime_probe_missing): after OK it ends with exit code 1.
#
# Exit code: 0 all checks passed, 1 a check failed, 77 nothing to test (no
# program built, or no accessibility bus launcher installed).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/lib.sh
source "$here/../../scripts/lib.sh"
# shellcheck source=tests/e2e/panels.sh
source "$here/panels.sh"

BIN=$PANELS_BUILD_DIR/bin
TREES=$PANELS_BUILD_DIR/shots
while (($# > 0)); do
  case $1 in
  --bin) BIN=$2 && shift 2 ;;
  --tree) TREES=$2 && shift 2 ;;
  *) break ;;
  esac
done
(($# >= 1)) || die "usage: $0 [--bin DIR] [--tree DIR] PANEL... | $0 boxes ERROR_PROGRAM STARTUP_PROGRAM"
if [[ $1 == boxes ]]; then
  (($# == 3)) || die "usage: $0 boxes ERROR_PROGRAM STARTUP_PROGRAM"
  [[ -x $2 && -x $3 ]] || { say "SKIP  the test programs are not built"; exit 77; }
fi

LAUNCHER=/usr/libexec/at-spi-bus-launcher
# The distribution's own Python, where python3-pyatspi installs itself; it
# leaves no compiled copy of the test's own modules in the source tree.
PYTHON=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1
if [[ ! -x $LAUNCHER ]] || ! "$PYTHON" -c 'import pyatspi' 2>/dev/null; then
  say "SKIP  no accessibility bus launcher or pyatspi (scripts/test installs them)"
  exit 77
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/panels-a11y.XXXXXX")
group=''
program=''
cleanup() {
  [[ -n $program ]] && stop_process "$program"
  # The session bus, the launcher and what it started, by their group.
  if [[ -n $group ]]; then
    kill -TERM -- "-$group" 2>/dev/null || true
    wait_for 5 "the buses to end" group_ended || kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
  fi
  x_stop
  rm -rf "$WORK"
}
group_ended() { ! pgrep -g "$group" >/dev/null; }
trap cleanup EXIT
exit_on_signals

x_start
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache
export XDG_DATA_HOME=$WORK/home/.local/share
# The accessibility bus launcher puts its bus's socket in the runtime
# directory: the test's own, removed with it.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# A session bus that only this test uses, listening in the test's folder.
cat >"$WORK/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$WORK</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
# setsid: the bus and everything it starts form one process group, which
# the clean-up ends as a whole.
setsid dbus-daemon --config-file="$WORK/session.conf" --nofork --print-address=3 \
  3>"$WORK/address" >"$WORK/bus.log" 2>&1 </dev/null &
group=$!
bus_address() { [[ -s $WORK/address ]] && head -n1 "$WORK/address"; }
wait_for 10 "the session bus" bus_address >/dev/null || die "The session bus did not start."
DBUS_SESSION_BUS_ADDRESS=$(bus_address)
export DBUS_SESSION_BUS_ADDRESS
# The launcher is started by the bus on the first question for it (its
# service file), inside the group; a screen reader announces itself.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null

# One error box: PROGRAM [ARG...] is started, its box read and closed by OK
# (atspi_box.py TITLE CAPTION MESSAGE [MAIN FOCUS]); the program ends with
# exit code EXIT after it, or runs on when EXIT is "-".
check_box() {
  local what=$1 exit_code=$2 check=("${@:3:5}") command=("${@:8}") status
  "${command[@]}" </dev/null >"$WORK/box.out" 2>&1 &
  program=$!
  if "$PYTHON" "$here/atspi_box.py" "${check[@]}"; then
    say "ok    $what: an alert with its message and a focused OK, closed by its press action"
  else
    failures=$((failures + 1))
    say "FAIL  $what; the program's output:"
    sed 's/^/      /' "$WORK/box.out"
  fi
  if [[ $exit_code == - ]]; then
    process_running "$program" || { say "FAIL  $what: the program ended after OK"; failures=$((failures + 1)); }
    stop_process "$program"
  elif wait_for 10 "$what: the program to end after OK" process_ended "$program"; then
    status=0
    wait "$program" || status=$?
    ((status == exit_code)) || { say "FAIL  $what: exit code $status, expected $exit_code"; failures=$((failures + 1)); }
  else
    say "FAIL  $what: the program runs on after OK"
    failures=$((failures + 1))
    stop_process "$program"
  fi
  program=''
}

failures=0 tested=0
if [[ $1 == boxes ]]; then
  error_program=$2 startup_program=$3
  # The fan panel's window under the box; the failure's message gets its
  # final full stop in the box.
  check_box "the error box" - "$(basename "$error_program")" "$(basename "$error_program")" \
    'Kegagalan percobaan\.' "Kendali Fan Sirkulasi melalui Port Paralel" "Angin Masuk" \
    "$error_program" 10 error
  check_box "the start-up error box" 1 "$(basename "$startup_program")" "Application Error" \
    "Exception EResNotFound in module $(basename "$startup_program") at [0-9A-F]{8}\.\r\nResource TForm1 not found\.\r\n" \
    "" "" "$startup_program"
  ((failures == 0))
  exit
fi

mkdir -p "$TREES"
for panel in "$@"; do
  [[ -x $BIN/$panel ]] || { say "SKIP  $panel is not built"; continue; }
  panel_table "$panel" || die "No table for $panel."
  # The Tab walk from the first focus, once round the window.
  tabs=()
  for step in "${WALK[@]}"; do
    [[ $step == Tab\ * ]] || break
    tabs+=("${step#Tab }")
  done
  "$BIN/$panel" </dev/null >"$WORK/$panel.out" 2>&1 &
  program=$!
  say "$panel"
  if "$PYTHON" "$here/atspi_walk.py" "$PANELS_ROOT/$panel/$panel.form" "$panel" "$TREES/$panel.a11y.txt" \
    "$FIRST" "${tabs[@]}"; then
    say "ok    $panel: tree, states, places, first focus, ${#tabs[@]} Tab steps, button presses, scroll bars"
  else
    failures=$((failures + 1))
    say "FAIL  $panel (its tree as read: $TREES/$panel.a11y.txt); its output:"
    sed 's/^/      /' "$WORK/$panel.out"
  fi
  process_running "$program" || { say "FAIL  $panel ended during the test"; failures=$((failures + 1)); }
  stop_process "$program"
  program=''
  tested=$((tested + 1))
done
((tested > 0)) || exit 77
((failures == 0))

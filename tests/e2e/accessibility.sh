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
#   accessibility.sh [--bin DIR] [--tree DIR] speech PANEL
#       The panel with Orca, the screen reader, running on that bus and
#       speaking through a speech server of the test's own, whose one voice
#       writes down what it is given to say (no sound device is needed). As
#       the window opens Orca says its frame, the first focus and the states
#       shown beside it (BESIDE in tests/e2e/panels.sh: "Tidak Aktif" for a
#       fan, the visitor panel's status line), and as Tab walks once round
#       the window, each button the focus reaches. The whole speech is
#       written to DIR/PANEL.speech.txt beside the trees.
#
# Exit code: 0 all checks passed, 1 a check failed, 77 nothing to test (no
# program built, or no accessibility bus launcher, or no Orca for speech,
# installed).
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
usage="usage: $0 [--bin DIR] [--tree DIR] PANEL... | $0 boxes ERROR_PROGRAM STARTUP_PROGRAM | $0 speech PANEL"
(($# >= 1)) || die "$usage"
if [[ $1 == boxes ]]; then
  (($# == 3)) || die "$usage"
  [[ -x $2 && -x $3 ]] || { say "SKIP  the test programs are not built"; exit 77; }
fi
if [[ $1 == speech ]]; then
  (($# == 2)) || die "$usage"
  [[ -x $BIN/$2 ]] || { say "SKIP  $2 is not built"; exit 77; }
  if ! command -v orca >/dev/null || ! command -v speech-dispatcher >/dev/null; then
    say "SKIP  Orca or speech-dispatcher is not installed (scripts/test installs them)"
    exit 77
  fi
  # Orca runs once per user: it refuses to start beside another (and its
  # --replace would kill the user's own). The suite runs these one at a
  # time (RESOURCE_LOCK).
  if pgrep -u "$EUID" -x orca >/dev/null; then
    say "SKIP  Orca already runs for this user, and it runs only once per user"
    exit 77
  fi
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
if [[ $1 == speech ]]; then
  panel=$2
  panel_table "$panel" || die "No table for $panel."
  mkdir -p "$TREES"
  # What Orca said, one utterance a line, from utterance FROM on: what the
  # speech server was given to say.
  spoken() { tail -n +"${1:-1}" "$WORK/said.txt" 2>/dev/null | sed "s/^'//; s/'\$//"; }
  said_since() { spoken "$1" | grep -qF -- "$2"; }
  # An object by its name and its role as Orca words it: a button is a
  # "push button" to Orca 43 and a "button" from Orca 47 on; a window a
  # "frame" to Orca 43 and 48, its name alone to Orca 51.
  role_said_since() {
    spoken "$1" | grep -qE -- "^$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$2")$3"
  }
  button_said_since() { role_said_since "$1" "$2" ' (push )?button'; }
  window_said_since() { role_said_since "$1" "$2" '( frame)?\.?$'; }
  # A button's caption as the description stores it, without its
  # accelerator mark.
  caption_of() {
    awk -v name="$1" '$0 ~ "^ *T[A-Za-z]+ " name " *[{]" { inside = 1 }
      inside && /^ *Caption *=/ { sub(/^[^"]*"/, ""); sub(/".*$/, ""); gsub("&", ""); print; exit }' \
      "$PANELS_ROOT/$panel/$panel.form"
  }
  # checked FROM WHAT TEXT [button | window]: Orca says TEXT (or the
  # button or window named TEXT) from utterance FROM on.
  checked() {
    local test=said_since heard=$3
    [[ ${4:-} == button ]] && test=button_said_since heard="$3 button"
    [[ ${4:-} == window ]] && test=window_said_since
    if wait_for 15 "Orca to say \"$heard\"" "$test" "$1" "$3" 2>/dev/null; then
      say "ok    $panel: $2, Orca says \"$heard\""
    else
      say "FAIL  $panel: $2, Orca does not say \"$heard\""
      failures=$((failures + 1))
    fi
  }
  # The speech server Orca speaks through, with one voice: a command that
  # writes down each utterance (speech-dispatcher's generic module), and
  # the sound going nowhere (ALSA's null device). In the foreground, so that
  # it ends with the test's group; its socket where Orca looks for it.
  mkdir -p "$WORK/speech/modules"
  printf '%s\n' 'AddModule "said" "sd_generic" "said.conf"' 'DefaultModule said' \
    'AudioOutputMethod "alsa"' 'AudioALSADevice "null"' >"$WORK/speech/speechd.conf"
  printf '%s\n' "GenericExecuteSynth \"echo \\\\'\$DATA\\\\' >>$WORK/said.txt\"" \
    'AddVoice "en" "male1" "said"' 'GenericLanguage "en" "en" "utf-8"' >"$WORK/speech/modules/said.conf"
  speech-dispatcher --run-single --timeout 0 --config-dir "$WORK/speech" --log-dir "$WORK" \
    --communication-method unix_socket --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" \
    </dev/null >"$WORK/speechd.out" 2>&1 &
  speech_server=$!
  speech_socket() { [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] || ! process_running "$speech_server"; }
  wait_for 30 "the speech server" speech_socket || true
  if ! process_running "$speech_server"; then
    say "FAIL  the speech server did not start; its output:"
    sed 's/^/      /' "$WORK/speechd.out"
    exit 1
  fi
  # Orca, with the preferences of the test's home; it greets once it
  # follows the desktop's events.
  orca </dev/null >"$WORK/orca.out" 2>&1 &
  reader=$!
  if ! wait_for 30 "Orca to start" said_since 1 ''; then
    say "FAIL  Orca said nothing; its output:"
    sed 's/^/      /' "$WORK/orca.out"
    exit 1
  fi
  "$BIN/$panel" </dev/null >"$WORK/$panel.out" 2>&1 &
  program=$!
  # As the window opens: the frame, the first focus and what is beside it.
  checked 1 "the window opens" "$CAPTION" window
  checked 1 "the first focus" "$(caption_of "$FIRST")" button
  for text in "${BESIDE[@]}"; do checked 1 "beside the first focus" "$text"; done
  # Once round the window by Tab: each button as the focus reaches it.
  for step in "${WALK[@]}"; do
    [[ $step == Tab\ * ]] || break
    from=$(($(spoken | wc -l) + 1))
    xdotool key Tab
    checked "$from" "Tab to ${step#Tab }" "$(caption_of "${step#Tab }")" button
  done
  spoken >"$TREES/$panel.speech.txt"
  say "      Orca's speech: $TREES/$panel.speech.txt"
  process_running "$program" || { say "FAIL  $panel ended during the test"; failures=$((failures + 1)); }
  stop_process "$program"
  program=''
  stop_process "$reader"
  stop_process "$speech_server"
  ((failures == 0))
  exit
fi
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

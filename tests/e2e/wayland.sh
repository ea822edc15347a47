#!/usr/bin/env bash
# tests/e2e/wayland.sh: a built program natively on Wayland, as a user of a
# Wayland desktop meets it. A headless weston (Debian's package; desktop
# shell, software rendering) is started and stopped here, by its process id,
# on a socket in a runtime folder of its own; the program is started as a
# Wayland session starts it (XDG_SESSION_TYPE=wayland, no X server named),
# and looked at only through the compositor:
#   - the compositor's scene graph (weston-debug): the program has exactly one
#     surface, an xdg toplevel titled with the panel's caption whose app id
#     is the name of the program's menu entry (desktop/APP_ID.desktop);
#   - a screenshot (weston-screenshooter): the window's client area shows
#     exactly what the runtime draws for the panel's description
#     (form_preview --png, the same runtime on Qt's offscreen platform); the
#     window with its title bar is saved as SHOTS/NAME-wayland.png;
#   - its end: SIGTERM, as the session sends it when it ends (a headless
#     compositor has no pointer to click the close box with), ends it within
#     a second with exit code 0 and nothing on its error output.
#
#   wayland.sh [--bin DIR] [--preview FILE] [--shots DIR] NAME
#   wayland.sh [--bin DIR] [--preview FILE] [--shots DIR] --live NAME
#       The same with the panel's description shown by form_preview --show
#       from a copy of it; then a saved change of its caption retitles the
#       toplevel within a second.
#
# Exit code: 0 all checks passed, 1 a check failed, 77 nothing to test (the
# program is not built yet; ctest shows the test as skipped), 2 wrong usage.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/lib.sh
source "$here/../../scripts/lib.sh"
# shellcheck source=tests/e2e/panels.sh
source "$here/panels.sh"
# shellcheck source=tests/e2e/checks.sh
source "$here/checks.sh"

test_options "$@"
set -- "${ARGS[@]}"
usage() {
  printf 'usage: %s [--bin DIR] [--preview FILE] [--shots DIR] [--live] NAME\n' "$0" >&2
  exit 2
}
live=0
if (($# == 2)) && [[ $1 == --live ]]; then
  live=1
  shift
fi
(($# == 1)) || usage
name=$1
panel_table "$name" || usage


if [[ ! -x $BIN/$name ]]; then
  say "SKIP  $name is not built yet"
  exit 77
fi
[[ -x $PREVIEW ]] || die "form_preview ($PREVIEW) is not built."
for tool in weston weston-debug weston-screenshooter convert compare; do
  command -v "$tool" >/dev/null || die "Not installed: $tool. scripts/test installs it (REQUIRED_PACKAGES)."
done

# --- The compositor -----------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/panels-wayland.XXXXXX")
weston_pid='' panel_pid=''
cleanup() {
  [[ -n $panel_pid ]] && stop_process "$panel_pid"
  weston_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
exit_on_signals

# What a Wayland session gives every program: its own runtime folder, where
# the compositor's socket is, a home, and no X server. The session bus is not
# reachable here; without any address the D-Bus library would start one.
mkdir -m 0700 "$WORK/runtime"
mkdir -p "$WORK/home" "$WORK/shots"
export XDG_RUNTIME_DIR=$WORK/runtime WAYLAND_DISPLAY=panels-test XDG_SESSION_TYPE=wayland
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache
export XDG_DATA_HOME=$WORK/home/.local/share DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
unset DISPLAY XAUTHORITY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP

weston_answers() {
  process_running "$weston_pid" || return 0
  [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] && weston-debug --list >/dev/null 2>&1
}
# The compositor's own clients (the desktop shell's panel and background, the
# on-screen keyboard) are its children; they end with it.
weston_children=()
weston_start() {
  # --debug: the scene graph and the screenshooter, for this test's clients.
  weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 --no-config --idle-time=0 \
    --debug --socket="$WAYLAND_DISPLAY" --log="$WORK/weston.log" </dev/null >"$WORK/weston.out" 2>&1 &
  weston_pid=$!
  wait_for 30 "weston to answer on $WAYLAND_DISPLAY" weston_answers || true
  if ! process_running "$weston_pid" || ! weston_answers; then
    cat "$WORK/weston.out" "$WORK/weston.log" >&2 2>/dev/null || true
    die "weston did not start."
  fi
}
weston_children_ended() {
  local c
  for c in "${weston_children[@]}"; do process_running "$c" && return 1; done
  return 0
}
weston_stop() {
  [[ -n $weston_pid ]] || return 0
  mapfile -t weston_children < <(pgrep -P "$weston_pid" 2>/dev/null || true)
  stop_process "$weston_pid"
  weston_pid=''
  if ! wait_for 5 "weston's clients to end" weston_children_ended; then
    local c
    for c in "${weston_children[@]}"; do process_running "$c" && kill -KILL "$c" 2>/dev/null; done
    return 1
  fi
}

# --- What the compositor shows --------------------------------------------------
# The program's surfaces in the scene graph: VIEWS (one line each) and, for
# its toplevel, TITLE, APP_ID, SURFACE ("X Y W H", with the title bar Qt draws)
# and CLIENT ("X Y W H", the opaque client area).
VIEWS=() TITLE='' APP_ID='' SURFACE='' CLIENT=''
scan() {
  local graph line in_view=0 re_view re_pos re_opaque
  graph=$(timeout 5 weston-debug scene-graph 2>/dev/null) || return 1
  VIEWS=() TITLE='' APP_ID='' SURFACE='' CLIENT=''
  # weston 10 (Debian 12): "View 3 (role R, PID P, surface ID 5, LABEL, 0x...):";
  # weston 16: "View 3-1-1 (role R, PID P, 'LABEL'):".
  re_view="^[[:space:]]*View [0-9-]+ \\(role ([^,]*), PID $panel_pid, (.*)\\):\$"
  re_pos='^[[:space:]]*position: \(([-0-9]+), ([-0-9]+)\) -> \(([-0-9]+), ([-0-9]+)\)$'
  re_opaque='^[[:space:]]*\[opaque: \(([-0-9]+), ([-0-9]+)\) -> \(([-0-9]+), ([-0-9]+)\)\]$'
  while IFS= read -r line; do
    if [[ $line =~ $re_view ]]; then
      VIEWS+=("${BASH_REMATCH[1]}: ${BASH_REMATCH[2]}")
      in_view=0
      if [[ ${BASH_REMATCH[1]} == xdg_toplevel ]]; then
        in_view=1
        # weston's label: "top-level window 'TITLE' of APP_ID", without
        # " of ..." when the program set no app id.
        local label=${BASH_REMATCH[2]} re_label="^top-level window '(.*)'( of (.*))?\$"
        label=${label#surface ID * }
        label=${label%, 0x*}
        [[ $label == \'*\' ]] && label=${label:1:-1}
        if [[ $label =~ $re_label ]]; then
          TITLE=${BASH_REMATCH[1]} APP_ID=${BASH_REMATCH[3]}
        fi
      fi
    elif [[ $line =~ View\ [0-9]+ ]]; then
      in_view=0
    elif ((in_view)) && [[ $line =~ $re_pos ]]; then
      SURFACE="${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] - BASH_REMATCH[1])) $((BASH_REMATCH[4] - BASH_REMATCH[2]))"
    elif ((in_view)) && [[ $line =~ $re_opaque ]]; then
      CLIENT="${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((BASH_REMATCH[3] - BASH_REMATCH[1])) $((BASH_REMATCH[4] - BASH_REMATCH[2]))"
    fi
  done <<<"$graph"
  return 0
}
toplevel_or_end() {
  process_running "$panel_pid" || return 0
  scan && [[ -n $TITLE && -n $CLIENT ]]
}

# screenshot FILE: the whole output, as the compositor composes it.
screenshot() {
  local dir=$WORK/shot shots
  rm -rf "$dir"
  mkdir "$dir"
  (cd "$dir" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
  shots=("$dir"/*.png)
  [[ -f ${shots[0]} ]] || return 1
  mv "${shots[0]}" "$1"
}
# "X Y W H" as "W x H at X,Y".
geometry() {
  local g
  read -r -a g <<<"$1"
  printf '%s x %s at %s,%s' "${g[2]:-?}" "${g[3]:-?}" "${g[0]:-?}" "${g[1]:-?}"
}
# crop SOURCE "X Y W H" TARGET
crop() {
  local g
  read -r -a g <<<"$2"
  convert "$1" -crop "${g[2]}x${g[3]}+${g[0]}+${g[1]}" +repage "$3"
}
# The number of pixels in which two pictures differ, or "size" when their
# sizes differ.
differing_pixels() {
  local a b
  a=$(identify -format '%wx%h' "$1") b=$(identify -format '%wx%h' "$2")
  [[ $a == "$b" ]] || { printf 'size %s, expected %s' "$a" "$b"; return 0; }
  # ImageMagick 6 prints the count, ImageMagick 7 the count and, in
  # brackets, the same as a fraction: the count alone is taken.
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  printf '%s' "${count%% *}"
}
client_as_drawn() {
  screenshot "$WORK/screen.png" || return 1
  crop "$WORK/screen.png" "$CLIENT" "$WORK/client.png"
  [[ $(differing_pixels "$WORK/client.png" "$WORK/expected.png") == 0 ]]
}

# --- The run -----------------------------------------------------------------
# What the runtime draws for the panel's description, at the 96 pixels per
# inch that the headless output gives.
form=$PANELS_ROOT/$name/$name.form
"$PREVIEW" --png "$WORK/expected.png" "$form" >/dev/null ||
  die "form_preview could not draw $form."

weston_start
say "weston $(weston --version 2>/dev/null | awk '{ print $2 }') on $WAYLAND_DISPLAY (headless, pid $weston_pid)"

if ((live)); then
  mkdir -p "$WORK/live"
  cp "$PANELS_ROOT/$name/$name.form" "$WORK/live/"
  cp "$PANELS_ROOT/$name/"*.jpg "$WORK/live/" 2>/dev/null || true
  "$PREVIEW" --show "$WORK/live/$name.form" </dev/null >"$WORK/out" 2>"$WORK/err" &
else
  "$BIN/$name" </dev/null >"$WORK/out" 2>"$WORK/err" &
fi
panel_pid=$!
if ! wait_for 20 "the toplevel of $name" toplevel_or_end || ! process_running "$panel_pid"; then
  if process_running "$panel_pid"; then
    fail "$name: no titled toplevel within 20 s"
  else
    code=0
    wait "$panel_pid" || code=$?
    panel_pid=''
    fail "$name: ended with exit code $code before it showed a window"
  fi
  note "standard error: $(head -c 600 "$WORK/err")"
  note "compositor's log: $(tail -n 5 "$WORK/weston.log" 2>/dev/null | tr '\n' ';')"
  exit 1
fi

# One surface, the toplevel: no second window for a taskbar entry (on
# Wayland the taskbar shows the toplevel itself).
if ((${#VIEWS[@]} == 1)); then
  pass "$name: one surface, an xdg toplevel: $(geometry "$SURFACE") with Qt's title bar, client area $(geometry "$CLIENT")"
else
  fail "$name: ${#VIEWS[@]} surfaces (expected the toplevel alone)"
  for v in "${VIEWS[@]}"; do note "$v"; done
fi
if [[ $TITLE == "$CAPTION" ]]; then
  pass "$name: the toplevel is titled \"$TITLE\""
else
  fail "$name: the toplevel is titled \"$TITLE\" (expected \"$CAPTION\")"
fi
if ((live)); then
  # A description being written has no menu entry of its own.
  :
elif [[ $APP_ID == "$name" && -f $PANELS_ROOT/desktop/$APP_ID.desktop ]]; then
  pass "$name: app id \"$APP_ID\", the name of its menu entry $APP_ID.desktop"
else
  fail "$name: app id \"$APP_ID\" (expected \"$name\", the name of its menu entry $name.desktop)"
fi

if wait_for 10 "the window of $name to be drawn" client_as_drawn 2>/dev/null; then
  pass "$name: the client area shows the panel exactly as the runtime draws it (form_preview)"
else
  fail "$name: the client area differs from the runtime's drawing: $(differing_pixels "$WORK/client.png" "$WORK/expected.png") pixels"
  mkdir -p "$SHOTS"
  cp "$WORK/client.png" "$SHOTS/$name-wayland-client.png" 2>/dev/null || true
  cp "$WORK/expected.png" "$SHOTS/$name-wayland-expected.png"
  note "saved $SHOTS/$name-wayland-client.png and $name-wayland-expected.png"
fi
if [[ -f $WORK/screen.png ]]; then
  mkdir -p "$SHOTS"
  crop "$WORK/screen.png" "$SURFACE" "$SHOTS/$name-wayland.png"
  note "saved $SHOTS/$name-wayland.png"
fi

if ((live)); then
  sed -i "s/Caption = \"$CAPTION\"/Caption = \"Diubah\"/" "$WORK/live/$name.form"
  retitled() { scan && [[ $TITLE == Diubah ]]; }
  if wait_for 1 "the toplevel to be retitled" retitled 2>/dev/null; then
    pass "$name: live: a saved caption retitles the toplevel within a second"
  else
    fail "$name: live: the toplevel is still titled \"$TITLE\" a second after the caption was saved"
  fi
fi

# The end of the session.
t0=$(now_us)
kill -TERM "$panel_pid"
if wait_for 5 "$name to end" process_ended "$panel_pid" 2>/dev/null; then
  ms=$((($(now_us) - t0) / 1000))
  code=0
  wait "$panel_pid" || code=$?
  panel_pid=''
  if ((code == 0 && ms <= 1000)); then
    pass "$name: SIGTERM, exit code 0 after $ms ms"
  else
    fail "$name: SIGTERM, exit code $code after $ms ms (expected 0 within 1000 ms)"
  fi
else
  fail "$name: still running 5 s after SIGTERM"
fi
if [[ -s $WORK/err || -s $WORK/out ]]; then
  fail "$name: wrote on its output: $(head -c 600 "$WORK/out" "$WORK/err")"
else
  pass "$name: nothing on its standard output or error"
fi

if weston_stop; then
  pass "weston and its clients ended"
else
  fail "weston's clients were still running 5 s after it ended"
fi

end_of_checks

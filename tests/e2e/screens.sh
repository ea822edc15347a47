#!/usr/bin/env bash
# tests/e2e/screens.sh: a panel on the displays a user may have, each a
# virtual X server with a window manager (Xvfb and openbox, started and
# stopped here by their process ids), looked at from outside.
#
#   screens.sh [--bin DIR] [--preview FILE] [--shots DIR] depths NAME
#       The panel on a 24-bit, a 16-bit and an 8-bit display. The 16-bit
#       window has the 24-bit window's pixels in its 5-6-5 bits, captions
#       included; the 8-bit window has them exactly outside its pictures, and
#       each picture (the lamp panel's bulbs) is drawn from at most 236
#       colours, close to the 24-bit picture. Nothing on standard error, exit
#       code 0 on SIGTERM. Saves the client areas as NAME-16bit.png and
#       NAME-8bit.png.
#   screens.sh [--bin DIR] [--shots DIR] box PROGRAM
#       The start-up error box of PROGRAM (a program whose description
#       cannot be loaded) on a 24-bit, a 16-bit and an 8-bit display: the
#       box is Qt's own (its message, icon and OK button drawn by Qt's
#       widgets), and at 16 and 8 bits it has the 24-bit box's pixels as
#       above. The report on standard error, exit code 1 on SIGTERM. Saves
#       PROGRAM-box-16bit.png and PROGRAM-box-8bit.png.
#   screens.sh [--bin DIR] [--shots DIR] scale NAME
#       The panel under Qt's own scale factors: QT_SCALE_FACTOR=2,
#       QT_SCREEN_SCALE_FACTORS=2 and QT_SCALE_FACTOR=1.5. Each time the
#       outer frame stands at the stored place and size times the factor (to
#       the device pixel the window manager's frame allows); at 2 both
#       factors draw the same window, and that window halved is the panel at
#       1 (text and pictures grown alike). Nothing on standard error, exit
#       code 0 on SIGTERM. Saves NAME-scaled.png, the window at 1.5.
#   screens.sh [--bin DIR] [--preview FILE] [--shots DIR] scheme NAME
#       The panel under a dark desktop colour scheme: the qt6ct platform
#       theme with tests/desktop_scheme/dark.conf, configured in a temporary
#       folder. The window shows the scheme's colours, exactly as the
#       runtime draws the panel under the same scheme (form_preview), the
#       first button's focus mark aside. Saves NAME-dark.png.
#
# Exit code: 0 all checks passed, 1 a check failed, 77 nothing to test (the
# program, form_preview or qt6ct missing), 2 wrong usage.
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
  printf 'usage: %s [--bin DIR] [--preview FILE] [--shots DIR] (depths | scale | scheme) NAME | box PROGRAM\n' "$0" >&2
  exit 2
}
(($# == 2)) || usage
mode=$1 name=$2
# How the program ends on SIGTERM, and whether it reports on standard error:
# a panel ends with 0 and says nothing; a program that could not start shows
# its report and ends with 1 once its box is gone.
ENDS_WITH=0 REPORTS=''
if [[ $mode == box ]]; then
  CAPTION="Application Error" ENDS_WITH=1 REPORTS=yes PICTURES=()
else
  panel_table "$name" || usage
fi
[[ -x $BIN/$name ]] || { say "SKIP  $name is not built yet"; exit 77; }


WORK=$(mktemp -d "${TMPDIR:-/tmp}/panels-screens.XXXXXX")
panel_pid=''
cleanup() {
  [[ -n $panel_pid ]] && stop_process "$panel_pid"
  x_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
exit_on_signals

# The panel's own window, once viewable.
WIN=''
find_window() {
  WIN=$(xdotool search --onlyvisible --name "^${CAPTION}\$" 2>/dev/null | head -n 1) || true
  [[ -n $WIN ]] || ! process_running "$panel_pid"
}
# The window's client area and the window with its frame, as shown now.
grab_client() { import -display "$DISPLAY" -window "$WIN" "$1" 2>/dev/null; }
grab_framed() {
  local x y w h
  read -r x y w h <<<"$(read_standing)"
  import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# The outer frame's place and size on the screen: "X Y W H" in device pixels.
read_standing() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$WIN" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  IFS=', ' read -r l r t b <<<"$(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed 's/.*= //')"
  printf '%s %s %s %s\n' "$((x - l))" "$((y - t))" "$((w + l + r))" "$((h + t + b))"
}
# Drawn and unchanged for several looks running.
settled() {
  grab_client "$WORK/now.png" || return 1
  if [[ -f $WORK/last.png ]] && cmp -s "$WORK/now.png" "$WORK/last.png"; then
    stable=$((stable + 1))
  else
    stable=0
  fi
  mv "$WORK/now.png" "$WORK/last.png"
  ((stable >= 3))
}

# run_panel WHAT OUT [ENV...]: starts the panel on the running display with
# ENV, waits for its window to be drawn and settled, saves its client area
# to OUT, ends it with SIGTERM and checks how it ended.
run_panel() {
  local what=$1 out=$2 code=0
  shift 2
  env "$@" "$BIN/$name" </dev/null >"$WORK/out" 2>"$WORK/err" &
  panel_pid=$!
  if ! wait_for 20 "the window of $name" find_window || [[ -z $WIN ]]; then
    fail "$what: no window within 20 s"
    note "standard error: $(head -c 600 "$WORK/err")"
    stop_process "$panel_pid"
    panel_pid=''
    return 1
  fi
  stable=0
  rm -f "$WORK/last.png"
  wait_for 30 "the window of $name to settle" settled || fail "$what: the window kept changing"
  cp "$WORK/last.png" "$out"
  [[ -n ${FRAMED:-} ]] && grab_framed "$FRAMED"
  [[ -n ${STANDING:-} ]] && read_standing >"$STANDING"
  kill -TERM "$panel_pid"
  wait "$panel_pid" || code=$?
  panel_pid=''
  if ((code == ENDS_WITH)); then
    pass "$what: shown, then ended by SIGTERM with exit code $code"
  else
    fail "$what: exit code $code after SIGTERM, not $ENDS_WITH"
  fi
  if [[ -n $REPORTS ]]; then
    if grep -q '^Exception ' "$WORK/err"; then
      pass "$what: the report on standard error"
    else
      fail "$what: no report on standard error: $(head -c 400 "$WORK/err" | tr '\n' ';')"
    fi
  elif [[ -s $WORK/err ]]; then
    fail "$what: wrote on standard error: $(head -c 400 "$WORK/err" | tr '\n' ';')"
  else
    pass "$what: nothing on standard error"
  fi
}

compare_shots() {
  local what=$1 result code=0
  shift
  result=$(python3 "$here/compare_shots.py" "$@" 2>&1) || code=$?
  if ((code == 0)); then
    pass "$what"
  else
    fail "$what"
  fi
  while IFS= read -r line; do note "$line"; done <<<"$result"
}

mkdir -p "$SHOTS"
case $mode in
depths | box)
  shot=$name
  [[ $mode == box ]] && shot=$name-box
  for depth in 24 16 8; do
    X_SCREEN=1280x1024x$depth
    x_start
    say "$name on a $depth-bit display ($DISPLAY)"
    # The client area as the display holds it (ImageMagick's picture of the
    # whole screen of a palette display takes other colours than the
    # window's).
    FRAMED=''
    run_panel "$name, $depth bits per pixel" "$WORK/$depth.png" || { x_stop; continue; }
    if ((depth != 24)); then
      cp "$WORK/$depth.png" "$SHOTS/$shot-${depth}bit.png"
      note "saved $SHOTS/$shot-${depth}bit.png"
    fi
    x_stop
  done
  [[ -f $WORK/24.png ]] || { fail "no 24-bit window to compare with"; exit 1; }
  for depth in 16 8; do
    [[ -f $WORK/$depth.png ]] || continue
    args=()
    if ((depth == 8)); then for p in "${PICTURES[@]}"; do args+=(--picture "$p"); done; fi
    compare_shots "$name, $depth bits per pixel: the captions and the window as on a 24-bit display" \
      "$WORK/24.png" "$WORK/$depth.png" --depth "$depth" "${args[@]}"
  done
  ;;
scale)
  # Room for the window at twice its stored place and size.
  X_SCREEN=2560x2048x24
  x_start
  say "$name under Qt's scale factors on $DISPLAY"
  STANDING=$WORK/standing
  for run in "one 1 none" "twice 2 QT_SCALE_FACTOR=2" "screen 2 QT_SCREEN_SCALE_FACTORS=2" \
    "scaled 1.5 QT_SCALE_FACTOR=1.5"; do
    read -r shot factor given <<<"$run"
    env=()
    [[ $given == none ]] || env=("$given")
    run_panel "$name at ${given/none/no factor}" "$WORK/$shot.png" "${env[@]}" || continue
    read -r x y w h <"$STANDING"
    # The stored place and size in device pixels; the client area is a
    # whole number of Qt's pixels, so a frame of an odd size leaves the
    # outer size one device pixel short of it at most.
    read -r ex ey ew eh <<<"$(awk -v f="$factor" -v l="$LEFT" -v t="$TOP" -v w="$WIDTH" -v h="$HEIGHT" \
      'function r(v) { return int(v * f + 0.5) } BEGIN { print r(l), r(t), r(w), r(h) }')"
    if ((x == ex && y == ey && w <= ew && w >= ew - 1 && h <= eh && h >= eh - 1)); then
      pass "$name at ${given/none/no factor}: the frame at $x,$y, $w x $h (stored times $factor: $ex,$ey, $ew x $eh)"
    else
      fail "$name at ${given/none/no factor}: the frame at $x,$y, $w x $h, not $ex,$ey, $ew x $eh"
    fi
  done
  x_stop
  one=$WORK/one.png twice=$WORK/twice.png screen=$WORK/screen.png
  if [[ -f $twice && -f $screen ]]; then
    if cmp -s <(convert "$twice" rgb:-) <(convert "$screen" rgb:-); then
      pass "$name: a screen's factor of 2 draws the window a global factor of 2 draws"
    else
      fail "$name: a screen's factor of 2 and a global one draw different windows"
    fi
  fi
  if [[ -f $one && -f $twice ]]; then
    # Halved, the window at 2 is the window at 1 but for the finer edges of
    # the glyphs and the picture: the mean difference of a pixel stays
    # within 2 % (text left at its size, or a picture cut, makes it 10 %).
    size=$(identify -format '%wx%h' "$one")
    convert "$twice" -filter box -resize 50% -crop "$size+0+0" +repage "$WORK/halved.png"
    mae=$(compare -metric MAE "$one" "$WORK/halved.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/') || true
    if awk -v m="$mae" 'BEGIN { exit !(m != "" && m < 0.02) }'; then
      pass "$name: at 2 the window halved is the window at 1 (mean difference $mae)"
    else
      fail "$name: at 2 the window halved differs from the window at 1 (mean difference $mae)"
    fi
  fi
  [[ -f $WORK/scaled.png ]] && cp "$WORK/scaled.png" "$SHOTS/$name-scaled.png" &&
    note "saved $SHOTS/$name-scaled.png"
  ;;
scheme)
  plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
  if [[ ! -f $plugins/platformthemes/libqt6ct.so ]]; then
    say "SKIP  the qt6ct platform theme is not installed (Debian: qt6ct)"
    exit 77
  fi
  [[ -x $PREVIEW ]] || { say "SKIP  form_preview is not built"; exit 77; }
  mkdir -p "$WORK/config/qt6ct"
  # The fonts a user's configuration names; with none qt6ct 0.9 warns that
  # it cannot read the empty name. The panel's own fonts are its own.
  printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\n[Fonts]\ngeneral="Liberation Sans,8,-1,5,50,0,0,0,0,0"\nfixed="Liberation Mono,8,-1,5,50,0,0,0,0,0"\n' \
    "$PANELS_ROOT/tests/desktop_scheme/dark.conf" >"$WORK/config/qt6ct/qt6ct.conf"
  scheme=(QT_QPA_PLATFORMTHEME=qt6ct "XDG_CONFIG_HOME=$WORK/config")
  env "${scheme[@]}" QT_QPA_PLATFORM=offscreen "$PREVIEW" --png "$WORK/expected.png" \
    "$PANELS_ROOT/$name/$name.form" >/dev/null || die "form_preview could not draw $name under the scheme."
  X_SCREEN=1280x1024x24
  x_start
  say "$name under a dark desktop colour scheme (qt6ct) on $DISPLAY"
  FRAMED=$SHOTS/$name-dark.png
  if run_panel "$name under the dark scheme" "$WORK/dark.png" "${scheme[@]}"; then
    note "saved $FRAMED"
    first=''
    for c in "${CONTROLS[@]}"; do [[ ${c%% *} == "$FIRST" ]] && first=${c#* }; done
    # The window's face is the scheme's 3-D face, and the rest is as the
    # runtime draws it under the scheme; only the focus mark differs. The
    # client area is the outer size less the window manager's frame: the
    # drawing is cut to it.
    convert "$WORK/expected.png" -crop "$(identify -format '%wx%h' "$WORK/dark.png")+0+0" +repage \
      "$WORK/expected-client.png"
    compare_shots "$name under the dark scheme: the scheme's colours, as the runtime draws them" \
      "$WORK/expected-client.png" "$WORK/dark.png" --depth 24 --ignore "$first" --expect 2,2,3a3d41
  fi
  ;;
*) usage ;;
esac

end_of_checks

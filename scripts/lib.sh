# shellcheck shell=bash
# Shared by scripts/run, scripts/test and scripts/with-x: the Debian packages
# the project needs, the incremental build, and a virtual X server with a
# window manager for running the panels where no display is at hand.
# Sourced, never run; the caller sets `set -euo pipefail`.

PANELS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The build tree; another one may be named for a private build.
PANELS_BUILD_DIR=${PANELS_BUILD_DIR:-$PANELS_ROOT/build}
# The sanitizer tree, built with clang; it holds the fuzz targets too.
PANELS_SANITIZER_DIR=${PANELS_SANITIZER_DIR:-$PANELS_ROOT/build-asan}
PANELS=(lamp_panel visitor_panel appliance_panel fan_panel)

# Everything the project needs from Debian, for building, running and testing.
REQUIRED_PACKAGES=(
  # Compiler and build tools; Ninja builds, ccache keeps what was compiled.
  g++ make cmake ninja-build ccache pkg-config
  # The sanitizer tree and the fuzz targets: clang, its sanitizers' and
  # libFuzzer's runtime, and llvm-symbolizer (llvm), with which a report
  # names the functions, as the leak suppressions need (the distribution's
  # default version of each).
  clang libclang-rt-dev llvm
  # Qt 6 Widgets headers and CMake packages. They pull in libqt6gui6, which
  # holds the xcb platform plugin that Qt loads at run time.
  qt6-base-dev
  # Qt's SVG renderer: the icon theme's larger renderings are made from the
  # scalable drawing at build time.
  qt6-svg-dev
  # Qt's Gui package looks for it when configured (its private part links it).
  libxkbcommon-dev
  # Qt's further platform plugins, and fontconfig's own tools.
  qt6-qpa-plugins
  # The picture kind decodes JPEG.
  libjpeg62-turbo-dev
  # The test suite; the locale test builds a Turkish locale from the locale
  # sources with localedef (in a folder of its own).
  libgtest-dev libgmock-dev locales
  # Window manager hints set directly on X11.
  libxcb1-dev libx11-dev
  # "Liberation Sans", the face the panels' font is mapped to; DejaVu Sans,
  # fontconfig's usual default for any other text (the window manager's
  # title bars among it), so that a new machine draws as a developer's does.
  fonts-liberation fonts-dejavu-core
  # A virtual X server with a window manager, and the tools that drive and
  # observe the programs from outside as a user would: xdpyinfo, xprop and
  # xwininfo (x11-utils), xrdb (x11-xserver-utils), screenshots (imagemagick),
  # system calls (strace), processes (procps).
  xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick strace procps
  # The window managers of the desktops people run, for the suite that runs
  # each panel under each of them (tests/e2e/desktops.sh): IceWM, Xfce's,
  # GNOME's (mutter) and its predecessor (metacity), KDE Plasma's, MATE's
  # (with the settings it reads at start), Fluxbox, the tiling i3; and a
  # session bus daemon, for those that reach their settings over one.
  icewm xfwm4 metacity mutter kwin-x11 marco mate-settings-daemon-common fluxbox i3-wm dbus-daemon
  # What a desktop machine usually has, for the panels to meet it as they
  # would there: dbus-launch (dbus-x11), with which the D-Bus library would
  # start a session bus of its own; a platform theme plug-in (qt6ct). The
  # fault test that checks that a panel leaves nothing behind needs them;
  # the tests of the desktop's colour scheme (form_preview_test,
  # e2e.scheme.PANEL) give qt6ct a dark scheme.
  dbus-x11 qt6ct
  # The menu entries are checked with desktop-file-validate; the Debian
  # package is made by cpack, which needs `file` to find the programs among
  # the package's files and dpkg-dev's dpkg-shlibdeps for their dependencies
  # (and dpkg-buildflags for the distribution's hardening flags).
  desktop-file-utils dpkg-dev file
  # The package judged as a distribution judges it: lintian, the AppStream
  # metadata's validator (appstream), the manual pages rendered by man.
  lintian appstream man-db
  # The panels on Wayland: a headless compositor and Qt's Wayland platform
  # plugin.
  weston qt6-wayland
  # The panels as a screen reader meets them: a session bus of the test's
  # own (dbus-daemon; dbus-send, dbus-bin), the accessibility bus launcher
  # and registry (at-spi2-core) and an assistive-technology client
  # (python3-pyatspi, for the distribution's Python).
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  # And as a blind user hears them: the screen reader, and the speech server
  # it speaks through (e2e.speech.PANEL gives it a voice that writes down
  # what it says).
  orca speech-dispatcher
)

say() { printf '%s\n' "$*"; }
die() { printf '%s\n' "$*" >&2; exit 1; }

# A hang-up, Ctrl+C or a runner's time limit ends a script as the signal
# would (128 + its number) and through its EXIT trap, so that whatever it
# started is stopped and removed. $1: what is given that status (exit, or a
# function of the script's own that ends something first and then exits).
# shellcheck disable=SC2064 # the command and its status are fixed here
exit_on_signals() {
  local run=${1:-exit}
  trap "$run 129" HUP
  trap "$run 130" INT
  trap "$run 143" TERM
}

# Installs the packages of REQUIRED_PACKAGES that are not installed yet.
# The package lists are refreshed first, and only when something is missing.
ensure_packages() {
  local installed missing=() p
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${REQUIRED_PACKAGES[@]}" 2>/dev/null |
    awk '$2 == "installed" { print $1 }') || true
  for p in "${REQUIRED_PACKAGES[@]}"; do
    grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
  done
  if ((${#missing[@]} == 0)); then
    say "All required Debian packages are installed."
    return 0
  fi
  say "Installing missing Debian packages: ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null ||
      die "These packages are missing and installing them needs root: ${missing[*]}"
    sudo=(sudo)
  fi
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300)
  "${sudo[@]}" "${apt[@]}" update </dev/null
  "${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
}

# configure_tree DIR [CMAKE-OPTION...]: configures DIR (cmake decides
# whether anything changed), with Ninja where it is installed. A tree
# configured before keeps the generator it was made with.
configure_tree() {
  local dir=$1 generator=()
  shift
  if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  cmake -S "$PANELS_ROOT" -B "$dir" "${generator[@]}" "$@"
}

# Builds DIR incrementally, as many jobs at once as the machine has CPUs.
compile_tree() {
  cmake --build "$1" --parallel "$(nproc)" "${@:2}"
}

# The ordinary tree: the programs, the tools, the tests and the package.
build_tree() {
  configure_tree "$PANELS_BUILD_DIR"
  compile_tree "$PANELS_BUILD_DIR"
}

# The sanitizer tree (cmake/Sanitizers.cmake) with clang, configured when
# needed. A tree made otherwise (with another compiler, or without the
# sanitizers) is made anew: cmake cannot change a tree's compiler.
configure_sanitizer_tree() {
  local dir=$PANELS_SANITIZER_DIR
  if [[ -f $dir/CMakeCache.txt ]] &&
    ! { grep -qx 'PANELS_SANITIZERS:BOOL=ON' "$dir/CMakeCache.txt" &&
      grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; }; then
    say "Making $dir anew: it was not configured as the sanitizer tree with clang."
    rm -rf "$dir"
  fi
  CC=clang CXX=clang++ configure_tree "$dir" -DPANELS_SANITIZERS=ON
}

is_panel() {
  local p
  for p in "${PANELS[@]}"; do [[ $1 == "$p" ]] && return 0; done
  return 1
}

# Microseconds since the epoch, for bounded waits.
now_us() { local t=${EPOCHREALTIME//[!0-9]/}; printf '%s' "$t"; }

# The time since a now_us reading, as minutes and seconds.
elapsed() {
  local s=$((($(now_us) - $1) / 1000000))
  printf '%d min %02d s' $((s / 60)) $((s % 60))
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails with
# a message naming WHAT after SECONDS.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$(($(now_us) + seconds * 1000000))
  until "$@"; do
    if (($(now_us) >= deadline)); then
      printf 'Timed out after %s s waiting for %s\n' "$seconds" "$what" >&2
      return 1
    fi
    sleep 0.05
  done
}

# True while the process runs (a finished child not yet reaped is a zombie).
process_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}
process_ended() { ! process_running "$1"; }

# stop_process PID: asks the process to end, kills it if it has not ended
# within 5 s, and reaps it when it is our child.
stop_process() {
  local pid=$1
  [[ -n $pid ]] || return 0
  if process_running "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_for 5 "process $pid to end" process_ended "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

# --- The virtual X server -------------------------------------------------
# x_start starts Xvfb on a free display and a window manager on it (openbox,
# or the one X_WINDOW_MANAGER names: see x_wm_command; none for none), each
# remembered by its process id, and exports DISPLAY and XAUTHORITY once both
# answer. x_stop stops them by their ids; it is safe to call more than once.

X_SCREEN=${X_SCREEN:-1280x1024x24}
X_TMP='' X_XVFB_PID='' X_WM_PID='' X_BUS_PID='' X_RUNTIME_MADE=0

# x_wm_command NAME: sets X_WM_CMD, the command that runs the window manager
# NAME with its own default settings, and X_WM_BUS (1 where it reaches its
# settings over a session bus). Fails for a name it does not know.
X_WINDOW_MANAGERS=(openbox icewm xfwm4 metacity mutter kwin marco fluxbox i3)
x_wm_command() {
  X_WM_BUS=0
  case $1 in
  openbox) X_WM_CMD=(openbox --sm-disable) ;;
  icewm) X_WM_CMD=(icewm) ;;
  xfwm4) X_WM_CMD=(xfwm4 --compositor=off) X_WM_BUS=1 ;;
  metacity) X_WM_CMD=(metacity) ;;
  mutter) X_WM_CMD=(mutter --x11) ;;
  kwin) X_WM_CMD=(kwin_x11) ;;
  marco) X_WM_CMD=(marco) X_WM_BUS=1 ;;
  fluxbox) X_WM_CMD=(fluxbox) ;;
  i3) X_WM_CMD=(i3) ;;
  *) return 1 ;;
  esac
}
# x_wm_available NAME: the window manager is installed, and runs on an X
# server on this release (GNOME's left X11 behind after Debian 13).
x_wm_available() {
  x_wm_command "$1" || return 1
  command -v "${X_WM_CMD[0]}" >/dev/null || return 1
  if [[ $1 == mutter ]]; then mutter --help 2>&1 | grep -q -- '--x11' || return 1; fi
  if ((X_WM_BUS)); then command -v dbus-daemon >/dev/null || return 1; fi
}

x_require_tools() {
  local t missing=()
  for t in Xvfb xauth openbox xdpyinfo xprop; do
    command -v "$t" >/dev/null || missing+=("$t")
  done
  ((${#missing[@]} == 0)) ||
    die "Not installed: ${missing[*]}. scripts/test or scripts/run installs them."
}

# The server writes its display number as one whole line.
x_display_number() { local n; IFS= read -r n 2>/dev/null <"$X_TMP/displayfd" && [[ $n =~ ^[0-9]+$ ]] && printf '%s' "$n"; }
x_display_written() { x_display_number >/dev/null || ! process_running "$X_XVFB_PID"; }
x_server_answers() { xdpyinfo >/dev/null 2>&1; }
# A window manager answers once its check window is there and named.
x_wm_answers() {
  process_running "$X_WM_PID" || return 0
  local check
  check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [[ $check == *'# 0x'* ]] || return 1
  xprop -id "${check##*# }" -notype _NET_WM_NAME 2>/dev/null | grep -q '= "'
}

x_start() {
  x_require_tools
  X_TMP=$(mktemp -d "${TMPDIR:-/tmp}/panels-x.XXXXXX")
  # A private cookie, so that no other local user can reach this server.
  # The server takes every cookie in its file whatever display it names; the
  # clients' entry is added once the display number is known.
  local cookie
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  : >"$X_TMP/server-auth"
  xauth -q -f "$X_TMP/server-auth" add :0 . "$cookie"
  # -displayfd: the server takes the first free display number itself (no race
  # with another server starting at the same time) and writes it once it
  # accepts clients.
  Xvfb -displayfd 3 -screen 0 "$X_SCREEN" -nolisten tcp -noreset -auth "$X_TMP/server-auth" \
    3>"$X_TMP/displayfd" >"$X_TMP/xvfb.log" 2>&1 </dev/null &
  X_XVFB_PID=$!
  wait_for 30 "Xvfb to start" x_display_written || true
  if ! process_running "$X_XVFB_PID" || ! x_display_number >/dev/null; then
    cat "$X_TMP/xvfb.log" >&2
    die "Xvfb did not start."
  fi
  DISPLAY=:$(x_display_number)
  XAUTHORITY=$X_TMP/Xauthority
  export DISPLAY XAUTHORITY
  : >"$XAUTHORITY"
  xauth -q add "$DISPLAY" . "$cookie"
  wait_for 30 "the X server on $DISPLAY to answer" x_server_answers ||
    die "The X server on $DISPLAY does not answer."

  # The window manager; with X_WINDOW_MANAGER=none, none: the caller brings
  # one of its own, or starts one later (x_wm_start).
  [[ ${X_WINDOW_MANAGER:-openbox} == none ]] || x_wm_start "${X_WINDOW_MANAGER:-openbox}"

  # A desktop session always has a runtime directory; without one Qt makes
  # its own under /tmp.
  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    mkdir -m 0700 "$X_TMP/runtime"
    export XDG_RUNTIME_DIR=$X_TMP/runtime
    X_RUNTIME_MADE=1
  fi
  # The programs are to use the X server: not Qt's offscreen platform, nor
  # the compositor of a Wayland session this runs in (with Qt's Wayland
  # plugin installed, Qt tries a compositor first whenever the session names
  # one).
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
}

# x_wm_start NAME: starts the window manager NAME (see x_wm_command) on the
# server x_start started, with its system-wide settings only, whoever runs
# this; returns once it manages the display.
x_wm_start() {
  local wm=$1
  x_wm_command "$wm" || die "No such window manager here: $wm (one of ${X_WINDOW_MANAGERS[*]})."
  mkdir -p "$X_TMP/home" "$X_TMP/config" "$X_TMP/cache"
  local env=(HOME="$X_TMP/home" XDG_CONFIG_HOME="$X_TMP/config" XDG_CACHE_HOME="$X_TMP/cache")
  # Fluxbox's own style sets a wallpaper through fbsetbg, which finds no
  # program to set it with on a minimal system and says so in a window of
  # its own, one that takes the focus some moments after the start: no
  # wallpaper, by the style overlay Fluxbox reads from its home folder.
  if [[ $wm == fluxbox ]]; then
    mkdir -p "$X_TMP/home/.fluxbox"
    printf 'background: none\n' >"$X_TMP/home/.fluxbox/overlay"
  fi
  if ((X_WM_BUS)); then
    # A bus of its own, stopped with it; its address goes to the window
    # manager only.
    local bus
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null) ||
      die "No session bus could be started for $wm."
    X_BUS_PID=$(sed -n 2p <<<"$bus")
    env+=(DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")")
  else
    env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$X_TMP/no-session-bus")
  fi
  env "${env[@]}" "${X_WM_CMD[@]}" >"$X_TMP/wm.log" 2>&1 </dev/null &
  X_WM_PID=$!
  # Some load their theme through helper processes: slow on a busy machine.
  wait_for 60 "$wm to manage $DISPLAY" x_wm_answers || true
  if ! process_running "$X_WM_PID" || ! x_wm_answers; then
    cat "$X_TMP/wm.log" >&2
    die "$wm did not start on $DISPLAY."
  fi
}

x_stop() {
  stop_process "$X_WM_PID"
  X_WM_PID=''
  stop_process "$X_BUS_PID"
  X_BUS_PID=''
  stop_process "$X_XVFB_PID"
  X_XVFB_PID=''
  if [[ -n $X_TMP ]]; then
    rm -rf "$X_TMP"
    X_TMP=''
  fi
  # The runtime folder went with it: a session started after this one
  # makes its own (a bus's services started under the next one wrote into
  # the old path, made it anew, and left it behind).
  if ((X_RUNTIME_MADE)); then
    unset XDG_RUNTIME_DIR
    X_RUNTIME_MADE=0
  fi
}

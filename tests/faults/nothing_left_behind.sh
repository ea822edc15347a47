#!/usr/bin/env bash
# nothing_left_behind.sh PANEL-BINARY
# A panel on a desktop machine starts nothing and writes nothing, and leaves
# neither a process nor a file behind. The machine has what a desktop
# usually has installed (dbus-launch among it, which the D-Bus library would
# use to start a session bus of its own); the panel starts with a fresh,
# empty home folder and no runtime folder (XDG_RUNTIME_DIR unset), shows its
# window and is closed from the window manager:
# - with no session bus running;
# - the same with XDG_RUNTIME_DIR naming a folder that does not exist;
# - with a session bus running (a bus of the test's own), as on a desktop,
#   and the platform theme plug-in a user may choose (qt6ct).
# Its whole run is traced (strace -f): no file opened for writing, no folder
# made, nothing renamed, removed or linked, no program executed, no process
# made beyond its own threads. Afterwards the home folder is still empty, no
# runtime folder appeared under the temporary folder, no process carries the
# panel's environment, and the bus has no new clients' processes to show.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
(($# == 1)) || { echo "usage: $0 PANEL-BINARY" >&2; exit 2; }
bin=$1 name=$(basename "$1")

for tool in dbus-launch dbus-daemon strace; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
done

# Every call by which a process could leave something behind, or start
# another program or process.
traced=execve,execveat,fork,vfork,clone,clone3,open,openat,openat2,creat,mkdir,mkdirat,mknod,mknodat
traced+=,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir
traced+=,truncate,chmod,fchmodat,chown,fchownat,lchown,utimensat,bind

# What the trace shows that the panel must not do: a successful call that
# writes into the file system, starts a program or makes a process (threads
# are clone calls with CLONE_THREAD).
trace_findings() {
  local trace=$1
  grep -vE '= -1 |<unfinished \.\.\.>|resumed>.*= -1 |^[0-9]+ +\+\+\+|^[0-9]+ +---' "$trace" |
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(|mkdir|mknod|rename|link\(|linkat|symlink|unlink|rmdir|truncate|chmod|chown|utimensat|bind\(.*sun_path=[^@]|vfork\(|fork\(|clone3?\(' |
    grep -vE 'clone3?\(.*CLONE_THREAD' |
    grep -vE 'open(at)?\(.*"/dev/null", O_RDWR' || true
  # The first execve is the panel's own start.
  grep -E 'execve(at)?\(' "$trace" | grep -v '= -1 ' | tail -n +2 || true
}

# Processes (other than those of the test) whose environment holds the
# panel's own home folder: whatever it started, wherever it went.
processes_with_env() {
  local needle=$1 p
  for p in /proc/[0-9]*; do
    # Unreadable: the system's own, or gone (a zombie has no environment).
    if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "$needle"; then
      printf '%s %s\n' "${p#/proc/}" "$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
    fi
  done
}

kill_with_env() {
  local pid
  for pid in $(processes_with_env "$1" | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
}

runtime_folder=${TMPDIR:-/tmp}/runtime-$(id -un)
runtime_before=absent
[[ -e $runtime_folder ]] && runtime_before=present

x_start

# run_case LABEL BUS-ADDRESS [RUNTIME-FOLDER [PLATFORM-THEME]]
run_case() {
  local label=$1 bus=$2 runtime=${3:-} theme=${4:-}
  local home=$FAULT_TMP/home-$label trace=$FAULT_TMP/$label.trace
  mkdir "$home"
  # A user who chose a platform theme has configured it: qt6ct's file names
  # the fonts (qt6ct 0.9 warns on every start without them). It must be
  # there, unchanged, afterwards, and nothing beside it.
  local seeded=''
  if [[ $theme == qt6ct ]]; then
    mkdir -p "$home/.config/qt6ct"
    printf '[Appearance]\ncustom_palette=false\n[Fonts]\ngeneral="%s"\nfixed="%s"\n' \
      'Liberation Sans,8,-1,5,50,0,0,0,0,0' 'Liberation Mono,8,-1,5,50,0,0,0,0,0' >"$home/.config/qt6ct/qt6ct.conf"
    seeded=$(cd "$home" && find . -mindepth 1 -exec stat -c '%n %s %Y %a' {} + | sort)
  fi
  local env=(env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u XDG_CONFIG_HOME
    -u XDG_CACHE_HOME -u XDG_DATA_HOME -u TMPDIR HOME="$home")
  [[ -n $bus ]] && env+=(DBUS_SESSION_BUS_ADDRESS="$bus")
  [[ -n $runtime ]] && env+=(XDG_RUNTIME_DIR="$runtime")
  [[ -n $theme ]] && env+=(QT_QPA_PLATFORMTHEME="$theme")
  "${env[@]}" strace -f -qq -o "$trace" -e trace="$traced" "$bin" \
    </dev/null >"$FAULT_TMP/$label.out" 2>"$FAULT_TMP/$label.err" &
  local tracer=$!
  FAULT_PIDS+=("$tracer")
  local pid=''
  find_panel() { pid=$(pgrep -P "$tracer" -x "${name:0:15}" | head -n 1) && [[ -n $pid ]]; }
  wait_for 30 "$name to start under strace" find_panel || fail "$name did not start ($label)"
  wait_window "$pid"
  close_until_ended "$pid" "$WINDOW" 30 || fail "$name did not end when closed ($label)"
  # strace ends with the panel unless a process it started still runs.
  if ! wait_for 10 "strace to end" process_ended "$tracer"; then
    processes_with_env "HOME=$home" >&2
    kill_with_env "HOME=$home"
    fail "processes started by $name are still running ($label)"
  fi
  wait_exit "$tracer" 5
  printf '%s (%s): exit code %s\n' "$name" "$label" "$EXIT_CODE"
  [[ $EXIT_CODE == 0 ]] || { cat "$FAULT_TMP/$label.err" >&2; fail "exit code $EXIT_CODE, not 0 ($label)"; }
  [[ ! -s $FAULT_TMP/$label.err ]] || { cat "$FAULT_TMP/$label.err" >&2; fail "$name wrote on stderr ($label)"; }

  local findings
  findings=$(trace_findings "$trace")
  [[ -z $findings ]] || { printf '%s\n' "$findings" >&2; fail "$name wrote, started a program or made a process ($label)"; }
  local left
  left=$(cd "$home" && find . -mindepth 1 -exec stat -c '%n %s %Y %a' {} + | sort)
  [[ $left == "$seeded" ]] || { printf '%s\n' "$left" >&2; fail "files appeared or changed in the home folder ($label)"; }
  if [[ $runtime_before == absent && -e $runtime_folder ]]; then
    fail "$runtime_folder appeared ($label)"
  fi
  [[ -z $runtime || ! -e $runtime ]] || fail "the runtime folder $runtime appeared ($label)"
  left=$(processes_with_env "HOME=$home")
  [[ -z $left ]] || { printf '%s\n' "$left" >&2; kill_with_env "HOME=$home"; fail "processes started by $name are left ($label)"; }
}

run_case no-bus ''
run_case missing-runtime-folder '' "$FAULT_TMP/run"

# A session bus of the test's own, its home folder apart from the panel's.
mkdir "$FAULT_TMP/bus-home"
bus_info=$(HOME=$FAULT_TMP/bus-home dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null)
bus_address=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
[[ -n $bus_address && $bus_pid =~ ^[0-9]+$ ]] || fail "the session bus did not start: $bus_info"
stop_bus() { kill -TERM "$bus_pid" 2>/dev/null || true; }
trap 'stop_bus; fault_cleanup' EXIT
children_before=$(pgrep -P "$bus_pid" | sort || true)
run_case session-bus "$bus_address" '' qt6ct
children_after=$(pgrep -P "$bus_pid" | sort || true)
[[ $children_after == "$children_before" ]] ||
  fail "the session bus started services for $name: $(ps -o pid=,args= -p "$(tr '\n' ',' <<<"$children_after" | sed 's/,$//')")"
stop_bus
say "$name: nothing started, nothing written, nothing left behind, with and without a session bus"

#!/usr/bin/env bash
# form_preview_writes.sh FORM_PREVIEW DESCRIPTION
# form_preview reports success only when its output arrived whole: the JSON
# report on a full device, with standard output closed, a PNG cut short by
# the file size limit (as by a full disk), a PNG named as a folder, a pipe
# or a window with no client area. Each is exit code 1 with the reason on
# standard error, and nothing (whole or partial) is left under the PNG's
# name or beside it.
set -euo pipefail
(($# == 2)) || { echo "usage: $0 FORM_PREVIEW DESCRIPTION" >&2; exit 2; }
tool=$1 description=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/panels-preview.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

# check NAME EXPECTED-STDERR OUTPUT COMMAND...: with standard output on the
# file OUTPUT (closed for -), exit code 1 and exactly that message.
check() {
  local name=$1 expected=$2 output=$3 code=0
  shift 3
  if [[ $output == - ]]; then
    "$@" 2>"$work/err" >&- || code=$?
  else
    "$@" 2>"$work/err" >"$output" || code=$?
  fi
  local got
  got=$(cat "$work/err")
  [[ $code == 1 ]] || fail "$name: exit code $code, not 1"
  [[ $got == "$expected" ]] || fail "$name: stderr [$got], not [$expected]"
  printf 'ok   %s: exit code %s, %s\n' "$name" "$code" "$got"
}

check 'JSON to a full device' 'EFCreateError: Cannot write to standard output. No space left on device.' \
  /dev/full "$tool" "$description"
check 'JSON with standard output closed' 'EFCreateError: Cannot write to standard output. Bad file descriptor.' \
  - "$tool" "$description"

mkdir "$work/out" "$work/out/folder"
mkfifo "$work/out/pipe"
check 'PNG named as a folder' "EFCreateError: Cannot create file \"$work/out/folder\". Is a directory." \
  /dev/null "$tool" --png "$work/out/folder" "$description"
check 'PNG named as a pipe' "EFCreateError: Cannot create file \"$work/out/pipe\". Not a regular file." \
  /dev/null timeout 20 "$tool" --png "$work/out/pipe" "$description"
check 'PNG cut short (file size limit)' "EFCreateError: Cannot write to \"$work/out/cut.png\". File too large." \
  /dev/null prlimit --fsize=1000 "$tool" --png "$work/out/cut.png" "$description"
printf 'TForm1 Form1 {\n    Width = 0\n    Height = 0\n}\n' >"$work/empty.form"
check 'PNG of a window with no client area' \
  "EFCreateError: Cannot create file \"$work/out/empty.png\". The window has no client area to draw (0 x 0 pixels)." \
  /dev/null "$tool" --png "$work/out/empty.png" "$work/empty.form"
left=$(cd "$work/out" && ls -A | grep -vxE 'folder|pipe' || true)
[[ -z $left ]] || fail "left behind: $left"

# And a PNG that is written whole: a file of its own, nothing beside it.
"$tool" --png "$work/out/whole.png" "$description" >/dev/null || fail "a whole PNG: exit code $?"
[[ $(head -c 8 "$work/out/whole.png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "whole.png is no PNG"
left=$(cd "$work/out" && ls -A | grep -vxE 'folder|pipe|whole.png' || true)
[[ -z $left ]] || fail "left beside the PNG: $left"
((failures == 0)) || exit 1

# shellcheck shell=bash
# shellcheck disable=SC2034  # BIN, PREVIEW, SHOTS and ARGS are read by the scripts
# What the screen tests (screens.sh, wayland.sh) share: where the built
# programs are, and how each check is told and counted. Sourced after
# scripts/lib.sh.
#
#   test_options "$@"   BIN, PREVIEW and SHOTS from --bin DIR, --preview FILE
#                       and --shots DIR (the build folder's by default); the
#                       arguments after them in ARGS
#   pass / fail / note  one check passed, one failed (counted), a detail
#   end_of_checks       the count; exits 1 when a check failed

test_options() {
  BIN=$PANELS_BUILD_DIR/bin
  PREVIEW=$PANELS_BUILD_DIR/bin/form_preview
  SHOTS=$PANELS_BUILD_DIR/shots
  while (($# > 0)); do
    case $1 in
    --bin) BIN=$2 && shift 2 ;;
    --preview) PREVIEW=$2 && shift 2 ;;
    --shots) SHOTS=$2 && shift 2 ;;
    *) break ;;
    esac
  done
  ARGS=("$@")
}

failures=0
pass() { say "ok    $*"; }
fail() {
  say "FAIL  $*"
  failures=$((failures + 1))
}
note() { say "      $*"; }

end_of_checks() {
  if ((failures > 0)); then
    say "$failures check(s) failed"
    exit 1
  fi
  say "All checks passed"
}

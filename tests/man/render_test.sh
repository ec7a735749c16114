#!/usr/bin/env bash
# The manual pages render with man and with groff without a single warning,
# and each has the sections a reader looks for.
set -u
src=${NUCLEOPAD_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Renders a page both ways; any word on standard error is a failure.
render() {
  local page=$1 err out
  err=$(LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
    fail "man -l $page exited with $?"
  [ -z "$err" ] || fail "man -l $page warns: $err"
  err=$(groff -t -man -Tutf8 -ww -rCHECKSTYLE=3 -z "$page" 2>&1) || fail "groff $page exited with $?"
  [ -z "$err" ] || fail "groff $page warns: $err"
}

# The page as text, and the words it must hold.
holds() {
  local page=$1 text word
  shift
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
  for word in "$@"; do
    grep -qF -- "$word" <<<"$text" || fail "$(basename "$page") lacks \"$word\""
  done
}

for page in "$src"/docs/nucleopad.1 "$src"/docs/PLAYMODL.1; do
  [ -f "$page" ] || { fail "no page $page"; continue; }
  render "$page"
done

holds "$src/docs/nucleopad.1" NAME SYNOPSIS "THE OPTIONS DIALOG" KEYS "FILE FORMS" "OPENING A FILE" \
  SPEECH FILES "EXIT STATUS" ENVIRONMENT "--help" "--version" \
  "Toggle  Speak  ==>" "Assign  Window ==>" "Assign  Speed  ==>" "Assign  Volume ==>" \
  Alt-O Ctrl-T Alt-F Ctrl-R Alt-S Ctrl-C Alt-R Ctrl-O Esc Alt-X Ctrl-E Ctrl-X Ctrl-S Ctrl-D Ctrl-A Ctrl-F \
  ">seq.txt<CR><LF>" "    1 ACGT<CR><LF>" "    5 AC_" \
  SelfForm PureForm FASTA "unsaved-YYYY-MM-DD-HHMMSS.txt" "nucleopad.save" \
  PATH PLAYMODL_WAV ESCDELAY XDG_STATE_HOME "PLAYMODL /Vvolume /Rspeed /S base" "PLAYMODL(1)"
holds "$src/docs/PLAYMODL.1" NAME SYNOPSIS SWITCHES ENVIRONMENT "EXIT STATUS" \
  "/Vvolume" "/Rspeed" "/S character" PLAYMODL_WAV "nucleopad(1)"

[ "$failed" -eq 0 ] && echo "ok   both manual pages render without warnings"
exit "$failed"

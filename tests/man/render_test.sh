#!/usr/bin/env bash
# The manual pages hold no control byte (a tab or a line end aside), render
# with man and with groff (for the terminal and on its default device)
# without a single warning, and each has the sections a reader looks for.
set -u
src=${NUCLEOPAD_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The lines of a page's source that hold a control byte other than a tab,
# as "line: text" with the bytes shown (cat -A).
control_bytes() { LC_ALL=C grep -naP '[\x00-\x08\x0b-\x1f\x7f]' "$1" | cat -A; }

# Renders a page every way; any word on standard error is a failure.
render() {
  local page=$1 err device
  err=$(control_bytes "$page")
  [ -z "$err" ] || fail "$page holds control bytes: $err"
  err=$(LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
    fail "man -l $page exited with $?"
  [ -z "$err" ] || fail "man -l $page warns: $err"
  for device in -Tutf8 ""; do
    err=$(groff -t -man $device -ww -rCHECKSTYLE=3 -z "$page" 2>&1) || fail "groff ${device:-(default device)} $page exited with $?"
    [ -z "$err" ] || fail "groff ${device:-(default device)} $page warns: $err"
  done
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
  SPEECH FILES "EXIT STATUS" ENVIRONMENT "--help" "--version" "--keys" "The editing keys" Alt-U \
  "Toggle  Speak  ==>" "Assign  Window ==>" "Assign  Speed  ==>" "Assign  Volume ==>" \
  Alt-O Ctrl-T Alt-F Ctrl-R Alt-S Ctrl-C Alt-R Ctrl-O Esc Alt-X Ctrl-E Ctrl-X Ctrl-S Ctrl-D Ctrl-A Ctrl-F \
  ">seq.txt<CR><LF>" "    1 ACGT<CR><LF>" "    5 AC_" \
  SelfForm PureForm FASTA "unsaved-YYYY-MM-DD-HHMMSS.txt" "nucleopad.save" \
  PATH PLAYMODL_WAV ESCDELAY XDG_STATE_HOME "PLAYMODL /Vvolume /Rspeed /S base" "PLAYMODL(1)"
holds "$src/docs/PLAYMODL.1" NAME SYNOPSIS SWITCHES ENVIRONMENT "EXIT STATUS" \
  "/Vvolume" "/Rspeed" "/S character" PLAYMODL_WAV "nucleopad(1)"

[ "$failed" -eq 0 ] && echo "ok   both manual pages render without warnings"
exit "$failed"

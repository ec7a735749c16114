#!/usr/bin/env bash
# The speech program as the editor runs it, in a real terminal: what a
# stand-in PLAYMODL beside it receives, nothing with speech off, and a screen
# that no speech program can disturb (one that prints, fails, crashes or is
# missing).
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
log="$scratch/received"
cd "$scratch"  # an emergency save, should a run be cut short, lands here

# Stand-ins, each in a folder of its own with a copy of the editor beside it.
stand_in() {
  mkdir -p "$scratch/$1"
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/$1/PLAYMODL"
  chmod +x "$scratch/$1/PLAYMODL"
}
# The recorder notes the request to get ready at start-up apart from the speech.
stand_in recorder '[ "$*" = --prepare ] && { echo prepared >>"$PLAYMODL_LOG.prepare"; exit 0; }
for a in "$@"; do printf "[%s]" "$a"; done >>"$PLAYMODL_LOG"; echo >>"$PLAYMODL_LOG"'
stand_in noisy 'echo "spoken: $*"; echo "error!" >&2; printf "\033[2J\033[31mNOISE" ; echo NOISE >/dev/tty; exit 3'
stand_in crasher 'kill -SEGV $$'
mkdir -p "$scratch/missing"


# Starts the editor with a stand-in, answers the options, types the keys
# and leaves the screen in $scratch/screen.<name>.
run() {
  local name=$1 speak=$2 volume=$3 keys=$4 cursor=$5
  tt_start env PATH="${RUN_PATH:-$TT_SYSTEM_PATH}" PLAYMODL_LOG="$log" "$(tt_editor_in "$scratch/$name")"
  tt_wait "Toggle  Speak  ==>"
  tt_text "$speak"; tt_keys Enter Enter Enter; tt_text "$volume"; tt_keys Enter
  tt_wait "HotKey : Alt-O"
  tt_text "$keys"
  tt_check "$name: the keys were taken" tt_wait_cursor "$cursor"
  sleep 0.2
  tt_screen >"$scratch/screen.$name"
  tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
  tt_check "$name: the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'
}

typed='a*;$é<>|'
run recorder "" "" "$typed" "8,5"
expected=$(printf '[/V100][/R25][/S][%s]\n' a '*' ';' '$' $'\x82')
tt_check "the program receives its switches and the character" eval '[ "$(cat "$log")" = "$expected" ]'
tt_check "the program is asked once at start-up to get ready" eval '[ "$(cat "$log.prepare")" = prepared ]'

: >"$log"
run recorder "" " 50" "A" "9,3"
tt_check "a volume with a leading blank arrives as typed" eval '[ "$(cat "$log")" = "[/V][50][/R25][/S][A]" ]'

: >"$log"
run recorder "Q" "" "$typed" "8,5"
tt_check "speech off starts nothing" eval '[ ! -s "$log" ]'
mv "$scratch/screen.recorder" "$scratch/screen.quiet"

# The PLAYMODL beside the editor goes before one on PATH; without one beside
# it, the one on PATH speaks.
stand_in other 'echo other >>"$PLAYMODL_LOG"'
: >"$log"
RUN_PATH="$scratch/other:$TT_SYSTEM_PATH" run recorder "" "" "A" "9,3"
tt_check "the speech program beside the editor is the one run" eval '[ "$(cat "$log")" = "[/V100][/R25][/S][A]" ]'
: >"$log"
RUN_PATH="$scratch/recorder:$TT_SYSTEM_PATH" run missing "" "" "A" "9,3"
tt_check "without one beside it, the one on PATH" eval '[ "$(cat "$log")" = "[/V100][/R25][/S][A]" ]'

# Missing: none beside the editor, nor on its PATH (a folder of its own).
for name in noisy crasher missing; do
  RUN_PATH="$scratch/$name" run "$name" "" "" "$typed" "8,5"
  tt_check "screen intact with a $name speech program" cmp -s "$scratch/screen.$name" "$scratch/screen.quiet"
done
tt_check "the typed bases are on the screen" grep -qF "║a*;\$║" "$scratch/screen.quiet"
tt_done

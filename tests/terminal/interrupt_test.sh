#!/usr/bin/env bash
# A key ends the sound playing (--interrupt), in a real terminal, with a
# stand-in speech program that takes a second over every word: eight bases
# typed in half a second are all stored, in order, at once; every run of the
# speech program but the last is ended early, the last is heard whole.
# Without --interrupt each is heard whole, as always.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
log="$scratch/said"
mkdir slow
printf '#!/bin/sh\n[ "$1" = --prepare ] && exit 0\necho "start $4" >>"%s"\nsleep 1\necho "end $4" >>"%s"\n' \
  "$log" "$log" >slow/PLAYMODL
chmod +x slow/PLAYMODL
editor=$(tt_editor_in "$scratch/slow")
said() { [ "$(tr '\n' ';' <"$log")" = "$1" ] || { echo "  said: $(tr '\n' ';' <"$log")"; return 1; }; }
eventually() { local i; for i in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; "$@"; }

# Starts the editor with the options given, and types ACGTACGT in half a second.
type_eight() {
  : >"$log"
  tt_start env PATH="$TT_SYSTEM_PATH" "$editor" "$@"
  tt_wait "Toggle  Speak  ==>"
  tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
  start=$(date +%s%N)
  for base in A C G T A C G T; do tt_text "$base"; sleep 0.06; done
}
stored() { tt_wait_cursor "8,5" "$1" && tt_row 3 | grep -qF "║ACGT║" && tt_row 4 | grep -qF "║ACGT║"; }
took() { echo $(( ($(date +%s%N) - start) / 1000000 )); }

type_eight --interrupt
tt_check "all eight bases stored, in order" stored 3
tt_check "  at once (not a second each)" eval '[ "$(took)" -lt 2500 ]'
tt_check "  each sound but the last ended early, the last heard whole" eventually said \
  "start A;start C;start G;start T;start A;start C;start G;start T;end T;"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'

type_eight
tt_check "without it, all eight stored too" stored 15
tt_check "  each heard whole" eval '[ "$(took)" -gt 7500 ] && grep -c "^end" "$log" | grep -qx 8'
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_done

#!/usr/bin/env bash
# Everything heard (--speak all) in a real terminal, with a stand-in speech
# program noting each word it is given: a move, a save that fails with its
# reason, and the too-small notice, said once as it comes up and cut short
# by a key typed behind it.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
log="$scratch/said"
mkdir speaks
printf '#!/bin/sh\n[ "$1" = --prepare ] && exit 0\necho "$4" >>"%s"\n[ "$4" != "%s" ] || sleep 5\n' "$log" \
  "terminal too small: needs 80 by 24, is 60 by 20; keys wait, escape leaves" >speaks/PLAYMODL
chmod +x speaks/PLAYMODL
editor=$(tt_editor_in "$scratch/speaks")
said() { [ "$(tr '\n' ';' <"$log")" = "$1" ] || { echo "  said: $(tr '\n' ';' <"$log")"; return 1; }; }
eventually() { local i; for i in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; "$@"; }

tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --speak all
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text A; tt_keys Left
tt_check "the move says the base it reached" eventually said \
  "toggle speak;on;assign window;4;assign speed;25;assign volume;100;A;A;"
: >"$log"
tt_keys M-s; tt_wait "Input FileName"
tt_text "none/seq.txt"; tt_keys Enter
tt_wait "Press Key"
tt_check "a save that fails says so, and why" eventually said \
  "input file name;none/seq.txt;save failed: No such file or directory;"
tt_keys Space; tt_wait_gone "Press Key"

# Too small: said as it comes up; a key typed behind it ends the saying
# (the stand-in would take 5 s) and waits, as keys there do.
: >"$log"
tt_resize 60 20
tt_wait "Nucleopad needs 80x24,"
tt_check "the notice is said" eventually said "terminal too small: needs 80 by 24, is 60 by 20; keys wait, escape leaves;"
sleep 0.3
start=$(date +%s%N)
tt_text C
tt_resize 80 25
tt_check "a key cuts the notice short, and acts once the screen is back" tt_wait_cursor "9,3" 3
tt_check "  soon" eval '[ $(( ($(date +%s%N) - start) / 1000000 )) -lt 2500 ]'
tt_check "  having said the base typed, once" eventually said \
  "terminal too small: needs 80 by 24, is 60 by 20; keys wait, escape leaves;C;"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_done

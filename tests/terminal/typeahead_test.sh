#!/usr/bin/env bash
# Keys typed while the editor is busy, in a real terminal: Esc and a file
# name typed during the speech program or the pause after a base act as
# typed; a burst during a speech run and a paste far longer than the queue
# of decoded keys arrive whole and in order; a stop from outside or a resize
# during a speech run loses nothing; behind the too-small notice keys wait
# and act, in order, once the terminal is large enough.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
probe="$NUCLEOPAD_BUILD/tests/terminal/termprobe"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"  # the files saved, and an emergency save should a run be cut short
log="$scratch/spoken"

# A stand-in speech program in a folder of its own, a copy of the editor beside it.
stand_in() {
  mkdir -p "$scratch/$1"
  printf '#!/bin/sh\n%s\n' "$2" >"$scratch/$1/PLAYMODL"
  chmod +x "$scratch/$1/PLAYMODL"
  tt_editor_in "$scratch/$1"
}
slow=$(stand_in slow 'sleep 0.3')
# Notes each base it is given; only A takes its time.
first_slow=$(stand_in first_slow 'printf "%s" "$4" >>"$PLAYMODL_LOG"; [ "$4" != A ] || sleep 0.3')
# Takes a second over every base.
very_slow=$(stand_in very_slow 'sleep 1')

# Starts an editor with the Speak answer given, at the command loop.
start() {
  local editor=$1 speak=$2
  tt_start env PATH="$TT_SYSTEM_PATH" PLAYMODL_LOG="$log" "$editor"
  tt_wait "Toggle  Speak  ==>"
  [ -z "$speak" ] || tt_text "$speak"
  tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
}
file_is() { [ "$(cat "$1" 2>/dev/null)" = "$(printf "$2")" ] || { echo "  $1: $(od -c "$1" 2>&1 | head -3)"; return 1; }; }
# Runs a check until it holds, for up to five seconds.
eventually() { local i; for i in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done; "$@"; }

# ---- Esc 20 ms after a base, the name 40 ms after Esc, while the base is
# spoken (300 ms) or, with speech off, during the pause after it (100 ms).
for speak in "" Q; do
  what=${speak:+"speech off"}; what=${what:-"speech on"}
  name=seq.txt
  rm -f "$name"
  start "$slow" "$speak"
  tt_text A; sleep 0.02
  tt_keys Escape; sleep 0.04
  tt_text "$name"; tt_keys Enter
  tt_check "$what: Esc, then the name, is save and quit" tt_wait "Press Key ..."
  tt_keys Space
  tt_check "$what: the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'
  tt_check "$what: $name holds the base" file_is "$name" ">$name\r\n    1 A "
done

# ---- 200 bases typed at once while the first is spoken.
: >"$log"
start "$first_slow" ""
burst=$(for i in $(seq 0 199); do printf '%s' "${i: -1}"; done | tr 0-9 CGTacgtCGT)
tt_text A; sleep 0.05
tt_text "$burst"
spoken_all() { local i; for i in $(seq 1 100); do [ "$(wc -c <"$log")" -ge 201 ] && break; sleep 0.05; done; [ "$(cat "$log")" = "A$burst" ]; }
tt_check "a burst of 200 keys during a speech run arrives whole and in order" spoken_all
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "  and the editor ends with 0" eval '[ "$(tt_exit_code)" = 0 ]'

# ---- A paste of 100,000 keys during a program run, through the probe: more
# than the queue holds, so part of it waits in the terminal; Ctrl-F5 marks
# both ends of it and has the probe read it without drawing.
keys="$scratch/keys"
tt_start "$probe" --keylog "$keys" --run sleep 1
tt_wait "count 0"
tt_keys F8
tt_wait running
awk 'BEGIN { printf "\033[15;5~"; for (i = 0; i < 100000; i++) printf "%c", 97 + i % 26; printf "\033[15;5~" }' >"$scratch/paste"
tt_tmux load-buffer "$scratch/paste"
tt_tmux paste-buffer -t "$TT_TARGET"
tt_check "a paste of 100,000 keys during a run is read" tt_wait "quiet 100000" 60
expected_keys() { echo "0:66"; echo "0:98"; awk 'BEGIN { for (i = 0; i < 100000; i++) print 97 + i % 26 ":0" }'; echo "0:98"; }
tt_check "  whole and in order" cmp -s "$keys" <(expected_keys)
tt_keys F10
tt_exit_code >/dev/null

# ---- Stopped from outside during a speech run, with bases typed meanwhile;
# brought back, they all act.
tt_start env PS1='shell> ' PATH="$TT_SYSTEM_PATH" bash --norc --noprofile -i
tt_wait 'shell>'
tt_text "echo \$\$ >'$scratch/shell'; '$very_slow'"; tt_keys Enter
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text A; sleep 0.1
tt_text CG; sleep 0.1
pkill -TSTP -P "$(cat "$scratch/shell")" -x nucleopad
tt_wait "Stopped"
tt_text "fg"; tt_keys Enter
tt_check "typed before a stop during speech, the bases act after it" tt_wait_cursor "11,3" 10
tt_check "  in order" eval 'tt_row 3 | grep -qF "║ACG"'
# A resize during the speech, with bases typed before and after it.
tt_text T; sleep 0.1
tt_text A; tt_resize 60 20; tt_text C
sleep 0.2; tt_resize 80 25
tt_check "typed around a resize during speech, the bases act" tt_wait_cursor "10,4" 10
tt_check "  in order" eval 'tt_row 3 | grep -qF "║ACGT║" && tt_row 4 | grep -qF "║AC  ║"'
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_wait_gone "HotKey"

# ---- Too small: the notice says keys wait; keys typed behind it act once
# the terminal is large enough again, in order.
start "$slow" Q
tt_resize 60 20
tt_check "the notice says what size is needed" tt_wait "Nucleopad needs 80x24,"
tt_check "  and that typed keys wait" tt_wait "Keys typed wait until it is large enough."
tt_text AC; tt_keys M-s; tt_text small.txt; tt_keys Enter Space
sleep 0.5
tt_check "behind the notice nothing acts" eval '[ ! -e small.txt ] && tt_has "this one is 60x20."'
tt_resize 80 25
tt_check "grown back, the keys act in order" eventually file_is small.txt ">small.txt\r\n    1 AC "
tt_check "  and the bases are on the screen" eval 'tt_wait_cursor "10,3" && tt_row 3 | grep -qF "║AC  ║"'
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "  the editor ends with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_done

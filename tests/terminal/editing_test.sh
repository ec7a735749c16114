#!/usr/bin/env bash
# The editing keys in a real 80x25 terminal: a typing with a base dropped
# and one doubled, mended with Insert and Delete, saved back with Enter at
# the prompt that starts with the file's name, and the file compared byte
# for byte; the switch taken from the configuration file too, and without
# it Insert only ticks.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
mkdir "$scratch/bin" "$scratch/work"
cd "$scratch/work"
editor=$(tt_quiet_editor_in "$scratch/bin")  # no sound device: the tick is the terminal's bell

# A file holds exactly these bytes (printf format).
bytes_are() { cmp -s "$1" <(printf "$2"); }
# The Sequence window's rows 1 to 3 at width 4, and a wait until they are these.
rows() { tt_screen | sed -n '4,6p' | grep -o '║║[^║]*║' | tr -d '║' | tr '\n' '|'; }
rows_are() {
  local i
  for i in $(seq 100); do
    [ "$(rows)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# Esc, on its own: Esc and a key sent at once are one key (Alt and that key).
esc() { tt_keys Escape; sleep 0.1; }
# Speech off, four bases a line.
answer() {
  tt_wait "Toggle  Speak  ==>"
  tt_text Q; tt_keys Enter
  tt_text 4; tt_keys Enter Enter Enter
  tt_wait "HotKey : Alt-O"
}

# ACGTACGTACGT typed with the T at 4 left out and the T at 8 typed twice.
printf '>seq.txt\r\n    1 ACGA\r\n    5 CGTT\r\n    9 ACGT\r\n   13  ' >seq.txt
tt_start "$editor" --keys editing seq.txt
answer
tt_check "the typing as it was opened" rows_are "ACGA|CGTT|ACGT|"
tt_keys Home Right Right Right IC
tt_check "Insert marks inserting" tt_wait "Read   INS"
tt_text T
tt_check "the T goes in before the A, the rest moves on" rows_are "ACGT|ACGT|TACG|"
tt_keys IC
tt_check "Insert again ends it" tt_wait_gone "Read   INS"
tt_keys C-g
tt_wait "Go to   Base   ==>"
tt_text 9; tt_keys Enter
tt_check "Ctrl-G goes to the doubled T" tt_wait_cursor "8,5"
tt_keys DC
tt_check "Delete takes it out, the rest moves back" rows_are "ACGT|ACGT|ACGT|"
tt_keys M-s
tt_check "the save prompt starts with the file's name" tt_wait "seq.txt"
tt_keys Enter
tt_wait "Save Done ..."
tt_keys Space
tt_check "saved back, byte for byte" \
  bytes_are seq.txt '>seq.txt\r\n    1 ACGT\r\n    5 ACGT\r\n    9 ACGT\r\n   13  '
tt_keys M-u
tt_check "Alt-U undoes the Delete" rows_are "ACGT|ACGT|TACG|"
tt_keys M-e
tt_check "Alt-E does it again" rows_are "ACGT|ACGT|ACGT|"
esc
tt_check "Esc: the prompt starts with the name too" tt_wait "seq.txt"
esc
tt_keys Enter
tt_check "the editor ends with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "and nothing else was written" eval '[ "$(ls)" = seq.txt ]'

# keys = editing in the configuration file does what --keys editing does;
# --keys original on the command line wins over it, and Insert ticks.
mkdir -p "$XDG_CONFIG_HOME/nucleopad"
echo "keys = editing" >"$XDG_CONFIG_HOME/nucleopad/nucleopad.conf"
tt_start "$editor" seq.txt
answer
tt_keys IC
tt_check "keys = editing in the configuration file" tt_wait "Read   INS"
esc
esc
tt_keys Enter
tt_exit_code >/dev/null
tt_start "$editor" --keys original seq.txt
answer
tt_check "no bell before" eval '[ "$(tt_bell)" = 0 ]'
tt_keys IC
tt_check "--keys original: Insert only ticks" eval 'sleep 0.3; [ "$(tt_bell)" = 1 ] && rows_are "ACGT|ACGT|ACGT|" && ! tt_has "Read   INS"'
esc
tt_keys Enter
tt_check "and the file is as it was saved" \
  eval '[ "$(tt_exit_code)" = 0 ] && bytes_are seq.txt ">seq.txt\r\n    1 ACGT\r\n    5 ACGT\r\n    9 ACGT\r\n   13  "'
tt_done

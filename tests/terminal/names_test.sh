#!/usr/bin/env bash
# File names in a real 80x25 terminal in a UTF-8 locale: a name typed with é
# and µ is saved under its UTF-8 bytes with the header in the editor's own
# code, opened again by the name ls lists, brought back with Ctrl-F and saved
# again to the same file; a typed ~/ is the home folder.
set -u
. "$(dirname "$0")/lib.sh"
editor="$NUCLEOPAD_BUILD/nucleopad"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir work home
cd work
export XDG_STATE_HOME="$scratch/state"
export HOME="$scratch/home"

# A file holds exactly these bytes (printf format).
bytes_are() { cmp -s "$1" <(printf "$2"); }
# Speech off, four bases a line.
answer() {
  tt_wait "Toggle  Speak  ==>" || return 1
  tt_text Q; tt_keys Enter
  tt_text 4; tt_keys Enter Enter Enter
  tt_wait "HotKey : Alt-O"
}
# Saves under the name typed (or brought back by the keys given) and closes the message.
save() {
  tt_keys M-s
  tt_wait "Input FileName"
  if [ "$1" = C-f ]; then tt_keys C-f; else tt_text "$1"; fi
  tt_wait "$2"
  tt_keys Enter
  tt_wait "Save Done ..."
  tt_keys Space
  tt_wait_gone "Input FileName"
}
quit() {
  tt_keys Escape
  tt_wait "Input FileName"
  tt_keys Enter
  [ "$(tt_exit_code)" = 0 ]
}

tt_start "$editor"
answer
tt_text ACGT
tt_wait "║ACGT║"
save "séq µ.txt" "║séq µ.txt"
tt_check "a name with é and µ is listed in UTF-8" eval '[ "$(ls)" = "séq µ.txt" ]'
tt_check "its header holds the name in the editor's code" \
  bytes_are "séq µ.txt" '>s\x82q \xe6.txt\r\n    1 ACGT\r\n    5  '
save "~/x.txt" "║~/x.txt"
tt_check "~/ is the home folder" bytes_are "$HOME/x.txt" '>~/x.txt\r\n    1 ACGT\r\n    5  '
tt_check "and nothing else is written" eval '[ "$(ls)" = "séq µ.txt" ]'
tt_check "the editor ends with 0" quit

tt_start "$editor" "séq µ.txt"
answer
tt_check "the file opens by its listed name" tt_wait "║ACGT║"
tt_text C
tt_wait "║C   ║"
save C-f "║séq µ.txt"
tt_check "Ctrl-F brought the name back, and it saved the same file" \
  eval 'bytes_are "séq µ.txt" ">s\x82q \xe6.txt\r\n    1 ACGT\r\n    5 C " && [ "$(ls)" = "séq µ.txt" ]'
tt_check "the editor ends with 0 again" quit
tt_done

#!/usr/bin/env bash
# Opening a saved sequence in a real 80x25 terminal: its bases and line
# numbers shown, typing going on after them, Ctrl-F bringing the name back;
# a FASTA saved back as it was;
# the unsaved sequence kept at the end and opened again; the file written
# after SIGTERM opened again; a bad file refused before the terminal is
# touched.
set -u
. "$(dirname "$0")/lib.sh"
editor="$NUCLEOPAD_BUILD/nucleopad"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
export XDG_STATE_HOME="$scratch/state"
folder="$XDG_STATE_HOME/nucleopad"
# The unsaved files kept so far, oldest first.
kept_files() { ls "$folder"/unsaved-*.txt 2>/dev/null | sort; }

# A file holds exactly these bytes (printf format).
bytes_are() { cmp -s "$1" <(printf "$2"); }
# The pane's text with wrapped lines joined.
joined() { tt_tmux capture-pane -p -J -t "$TT_TARGET"; }
# Screen rows 2 to 24 (1-based), where the windows are.
body() { tt_screen | sed -n '2,24p'; }
# Speech off, the width given, the other answers their defaults.
answer() {
  tt_wait "Toggle  Speak  ==>" || return 1
  tt_text Q; tt_keys Enter
  tt_text "$1"; tt_keys Enter Enter Enter
  tt_wait "HotKey : Alt-O"
}
# Starts the editor with these arguments, its pid in $scratch/pid.
start() {
  tt_start sh -c "echo \$\$ >'$scratch/pid'; exec \"\$0\" \"\$@\"" "$editor" "$@"
}

# A sequence saved at width 4: 13 bases.
printf '>seq.txt\r\n    1 ACGT\r\n    5 TTGC\r\n    9 GGAC\r\n   13 A ' >seq.txt
start seq.txt
answer 4
tt_wait "║A   ║"
# Screen rows 4 to 7: the gutter beside the Sequence window's rows.
tt_check "the opened bases stand in the Sequence window, numbered in the gutter" \
  eval '[ "$(tt_screen | sed -n "4,7p" | cut -d" " -f1 | tr "\n" ,)" = "║1,║5,║9,║13," ] &&
        [ "$(tt_screen | sed -n "4,8p" | grep -o "║║[^║]*║" | tr "\n" ,)" = "║║ACGT║,║║TTGC║,║║GGAC║,║║A   ║,║║    ║," ]'
tt_check "the cursor stands after the last base" tt_wait_cursor "9,6"
tt_text CC
tt_check "typing goes on after them" tt_wait "║ACC ║"
tt_keys M-s
tt_wait "Input FileName"
tt_keys C-f
tt_check "Ctrl-F brings the name back" tt_wait "seq.txt"
tt_keys Enter
tt_wait "Save Done ..."
tt_keys Space
tt_check "saved under its name, the sequence continued" \
  bytes_are seq.txt '>seq.txt\r\n    1 ACGT\r\n    5 TTGC\r\n    9 GGAC\r\n   13 ACC \r\n   17 '
tt_keys Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "Esc and an empty name end with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "with everything saved, no unsaved file" eval '[ -z "$(kept_files)" ]'
tt_check "and no message" eval '! tt_has "unsaved"'

# A database's FASTA, with a byte-order mark before it: its bases opened,
# and saved back under its name with its mark, header, lines and line ends.
printf '\xef\xbb\xbf>ENA|MN908947|MN908947.3 Severe acute respiratory syndrome coronavirus 2, complete genome.\nATTAAAGG\nTTTATACC\nTT\n' >db.fasta
start db.fasta
answer 4
tt_check "the FASTA's bases, not its header" eval 'tt_wait "║TT  ║" && body | grep -qF "║ATTA║"'
tt_text G
tt_wait "║TTG ║"
tt_keys M-s
tt_wait "Input FileName"
tt_keys C-f Enter
tt_wait "Save Done ..."
tt_keys Space Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "saved back as FASTA, as it was" \
  bytes_are db.fasta '\xef\xbb\xbf>ENA|MN908947|MN908947.3 Severe acute respiratory syndrome coronavirus 2, complete genome.\nATTAAAGG\nTTTATACC\nTTG\n'

# Bases left unsaved are kept, and opened again.
start
answer 4
tt_text GATTACA
tt_wait "║ACA ║"
tt_keys Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "Esc and an empty name still end with 0" eval '[ "$(tt_exit_code)" = 0 ]'
kept=$(kept_files)
tt_check "the unsaved bases are kept" bytes_are "$kept" ">$kept\r\n    1 GATT\r\n    5 ACA \r\n    9 "
tt_check "readable by the user alone" eval '[ "$(stat -c %a "$kept")" = 600 ] && [ "$(stat -c %a "$(dirname "$kept")")" = 700 ]'
tt_check "one line says where and how to open them" \
  eval 'joined | grep -qxF "nucleopad: the unsaved sequence is kept in $kept; open it with: nucleopad $kept"'
tt_check "the terminal was given back first" tt_exited_cooked
start "$kept"
answer 4
tt_check "the kept file opens to the bases" eval 'tt_wait "║ACA ║" && body | grep -qF "║GATT║"'

# A second quit without saving keeps its bases in a file of its own.
tt_text C
tt_wait "║ACAC║"
tt_keys Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "the second quit ends with 0 too" eval '[ "$(tt_exit_code)" = 0 ]'
second=$(kept_files | grep -vxF "$kept")
tt_check "both are kept: the first as it was, the second beside it" \
  eval '[ "$(kept_files | wc -l)" = 2 ] && bytes_are "$kept" ">$kept\r\n    1 GATT\r\n    5 ACA \r\n    9 " &&
        bytes_are "$second" ">$second\r\n    1 GATT\r\n    5 ACAC\r\n    9  "'
tt_check "the second is named on standard error" \
  eval 'joined | grep -qxF "nucleopad: the unsaved sequence is kept in $second; open it with: nucleopad $second"'

# The file written after SIGTERM opens to the sequence that was ended.
start
answer 5
tt_text ACGTTGCAA
tt_wait "║GCAA ║"
kill -TERM "$(cat "$scratch/pid")"
tt_check "SIGTERM ends with 1" eval '[ "$(tt_exit_code)" = 1 ]'
start nucleopad.save
answer 5
tt_check "nucleopad.save opens to the same sequence" eval 'tt_wait "║GCAA ║" && body | grep -qF "║ACGTT║"'

# A bad file: one line, exit code 2, and the terminal never taken.
printf 'ACGT\tACGT\r\n' >bad.txt
start bad.txt
tt_check "a bad file ends with 2" eval '[ "$(tt_exit_code)" = 2 ]'
tt_check "with one line that says where" tt_has "nucleopad: bad.txt: line 1, column 5: a control character (byte 9)"
tt_check "before the terminal was touched" eval '! tt_has "Toggle"'
tt_check "left cooked" tt_exited_cooked
tt_done

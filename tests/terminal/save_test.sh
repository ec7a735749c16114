#!/usr/bin/env bash
# Saving in a real 80x25 terminal: a sequence typed and saved with Alt-S in
# both forms, the files compared byte for byte and read back by EMBOSS
# seqret; a save that fails keeps the editor running.
set -u
. "$(dirname "$0")/lib.sh"
editor="$NUCLEOPAD_BUILD/nucleopad"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"

# A file holds exactly these bytes (printf format).
bytes_are() { cmp -s "$1" <(printf "$2"); }
# What seqret reads from a file, in the output format given.
seqret_reads() { [ "$(seqret -sequence "$1" -osformat2 "$2" -outseq stdout -auto 2>/dev/null)" = "$3" ]; }
# Saves under a name with Alt-S and closes the message with a key.
save_as() {
  tt_keys M-s
  tt_wait "Input FileName" || return 1
  tt_text "$1"
  tt_keys Enter
  tt_wait "$2" || return 1
  tt_keys "${3:-Space}"
  tt_wait_gone "Input FileName"
}

# Speech off (Q), four bases a line.
tt_start "$editor"
tt_wait "Toggle  Speak  ==>"
tt_text Q
tt_keys Enter
tt_text 4
tt_keys Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text ACGTAC
tt_wait "│AC  │"

tt_check "Alt-S saves in SelfForm" save_as "self seq.txt" "Save Done ..."
tt_check "SelfForm file byte for byte" \
  bytes_are "self seq.txt" '>self seq.txt\r\n    1 ACGT\r\n    5 AC '

tt_keys M-f
tt_wait "Select  Form   ==>"
tt_text 2
tt_keys Enter
tt_wait_gone "Select  Form"
tt_check "Alt-S saves in PureForm" save_as pure.txt "Save Done ..."
tt_check "PureForm file byte for byte" bytes_are pure.txt 'ACGT\r\nAC '

tt_check "seqret reads the SelfForm file as the typed sequence" \
  seqret_reads "self seq.txt" fasta $'>self seq.txt\nACGTAC'
tt_check "seqret reads the PureForm file as the typed sequence" \
  seqret_reads pure.txt raw ACGTAC

# A full device: the reason is shown, an arrow closes the message whole, and
# the editor goes on with the sequence as it was.
tt_check "a save to /dev/full fails with its reason" save_as /dev/full "No space left on device" Up
tt_text T
tt_wait "│ACT │"
tt_check "a save after it succeeds" save_as pure.txt "Save Done ..."
tt_check "the arrow typed nothing: the next base followed the sequence" bytes_are pure.txt 'ACGT\r\nACT \r\n'

# A base beyond ASCII is saved as its code-page-437 byte.
tt_text "é"
tt_wait "│ACTé│"
tt_check "é saved as byte 82" save_as high.txt "Save Done ..."
tt_check "high byte file" bytes_are high.txt 'ACGT\r\nACT\x82\r\n '

# Esc saves and quits.
tt_keys Escape
tt_wait "Input FileName"
tt_text last.txt
tt_keys Enter
tt_wait "Save Done ..."
tt_keys Space
tt_check "Esc with a name ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "and wrote the file" bytes_are last.txt 'ACGT\r\nACT\x82\r\n '
tt_check "no temporary file left" eval '[ "$(ls -A "$scratch" | tr "\n" " ")" = "high.txt last.txt pure.txt self seq.txt " ]'
tt_done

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

# Saves that fail for every user, root or not, each beside an earlier file
# that must stay as it was. Starts the editor (its command given), types
# ACGT, saves under a name, expects the reason, goes on, and quits.
fails_and_goes_on() {
  local name=$1 reason=$2
  shift 2
  tt_start "$@"
  tt_wait "Toggle  Speak  ==>"
  tt_text Q; tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
  tt_text ACGT
  tt_wait "│ACGT│"
  tt_check "$name: the save fails with its reason" save_as "$name" "$reason" Up
  tt_text C
  tt_check "$name: the editor goes on" tt_wait "│C   │"
  tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
  tt_check "$name: and ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
}
mkdir "$scratch/limits"
cd "$scratch/limits"
printf 'the old sequence\r\n' >limited.txt

# A file-size limit (ulimit -f) fails the write that would pass it.
fails_and_goes_on limited.txt "File too large" sh -c "ulimit -f 0; exec '$editor'"
tt_check "the limited file is as it was" bytes_are limited.txt 'the old sequence\r\n'

# A folder one may not write, as a normal user: as root, the editor runs as
# the user nobody.
mkdir locked
printf 'the old sequence\r\n' >locked/seq.txt
chmod 555 locked
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$scratch/limits"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
fails_and_goes_on locked/seq.txt "Permission denied" "${as_user[@]}" "$editor"
tt_check "the file in the locked folder is as it was" bytes_are locked/seq.txt 'the old sequence\r\n'
chmod 755 locked
tt_check "no temporary file left by the failures" eval '[ "$(ls -A . locked | tr "\n" " ")" = ".: limited.txt locked  locked: seq.txt " ]'
tt_done

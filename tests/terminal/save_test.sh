#!/usr/bin/env bash
# Saving in a real 80x25 terminal: a sequence typed and saved with Alt-S in
# both forms, the files compared byte for byte and read back by EMBOSS
# seqret; a save that fails keeps the editor running: to a full device, under
# a file size limit, to pipes whose reader quits or never reads, and ended by
# SIGTERM while it waits. A save to the editor's own terminal is repainted.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
bin=$(mktemp -d)
trap 'rm -rf "$scratch" "$bin"; tt_cleanup' EXIT
cd "$scratch"
editor=$(tt_quiet_editor_in "$bin")  # a speech program without a sound device

# A file holds exactly these bytes (printf format).
bytes_are() { cmp -s "$1" <(printf "$2"); }
# What seqret reads from a file, in the output format given.
seqret_reads() { [ "$(seqret -sequence "$1" -osformat2 "$2" -outseq stdout -auto 2>/dev/null)" = "$3" ]; }
# Until the whole screen is as given (for 3 s).
screen_becomes() {
  local i
  for i in $(seq 60); do [ "$(tt_screen)" = "$1" ] && return 0; sleep 0.05; done
  echo "the screen is not as it was:" >&2
  diff <(echo "$1") <(tt_screen) >&2
  return 1
}
# The SelfForm file of a sequence at width 1.
selfform1() {
  awk -v name="$1" -v seq="$2" 'BEGIN {
    printf ">%s\r\n    1 ", name
    n = length(seq)
    for (i = 1; i <= n + 1; i++) printf "%s\r\n%5d ", (i <= n ? substr(seq, i, 1) : " "), i + 1
  }'
}
# Starts the editor at width 1 with speech on, with a speech program that
# fails at once (so typing is quick), its pid in $scratch/pid; types the bases.
start_width1() {
  local bases=$1 prefix=${2:-}
  tt_start sh -c "$prefix echo \$\$ >'$scratch/pid'; PATH='$TT_SYSTEM_PATH' exec '$editor'"
  tt_wait "Toggle  Speak  ==>"
  tt_keys Enter; tt_text 1; tt_keys Enter Enter Enter
  tt_wait "HotKey : Alt-O"
  tt_text "$bases"
  tt_wait "║$((${#bases} + 1))" 60  # the gutter's number of the line after them
}
no_temporary() { [ -z "$(find "$scratch" -name '.nucleopad*')" ]; }

# Saves under a name with Alt-S and closes the message with a key.
save_as() {
  tt_keys M-s
  tt_wait "Input FileName" || return 1
  tt_text "$1"
  tt_keys Enter
  tt_wait "$2" "${4:-10}" || return 1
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

# Saved to its own terminal: the file's text goes over the screen, and the
# whole screen is drawn again after it.
before=$(tt_screen)
tt_check "a save to the terminal itself succeeds" save_as /dev/tty "Save Done ..."
tt_check "and the screen is drawn again whole" screen_becomes "$before"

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
# ACGT, saves under a name, expects the reason, goes on, and quits without a
# name: the bases are kept in the file given (the state folder is out of
# reach for all these). With none given nothing can be written at all: the
# quit fails as a save does, and only a second one leaves.
fails_and_goes_on() {
  local name=$1 reason=$2 kept=$3
  shift 3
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
  if [ -n "$kept" ]; then
    tt_check "$name: and ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
    tt_check "$name: the bases kept in $kept" eval 'tt_has "the unsaved sequence is kept in $kept;" &&
      bytes_are "$kept" ">$kept\r\n    1 ACGT\r\n    5 C " && [ "$(stat -c %a "$kept")" = 600 ]'
    return
  fi
  tt_check "$name: the bases cannot be kept either: the editor stays" tt_wait "Save Failed ..."
  tt_keys Space; tt_wait "║C   ║"
  tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
  tt_check "$name: quitting again ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
  tt_check "$name: and says the bases are lost" tt_has "the unsaved sequence is lost"
}
mkdir "$scratch/limits"
cd "$scratch/limits"
printf 'the old sequence\r\n' >limited.txt

# A file-size limit (ulimit -f) fails the write that would pass it.
fails_and_goes_on limited.txt "File too large" "" sh -c "ulimit -f 0; exec '$editor'"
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
# (A file there that one may write is written in place; a new one cannot be made.)
fails_and_goes_on locked/new.txt "Permission denied" nucleopad.save "${as_user[@]}" "$editor"
tt_check "the file in the locked folder is as it was" bytes_are locked/seq.txt 'the old sequence\r\n'
chmod 755 locked
tt_check "no temporary file left by the failures" eval '[ "$(ls -A . locked | tr "\n" " ")" = ".: limited.txt locked nucleopad.save  locked: seq.txt " ]'
cd "$scratch"

# Under a file size limit (ulimit -f) the save fails with its reason instead
# of the editor being killed; the old file and the editor live on.
printf 'the old file\r\n' >limited.txt
start_width1 "$(printf 'GATC%.0s' $(seq 40))" "ulimit -f 1;"
tt_check "a save beyond the file size limit fails with its reason" save_as limited.txt "File too large"
tt_check "the old file is untouched" bytes_are limited.txt 'the old file\r\n'
tt_check "no temporary file is left" no_temporary
tt_text T
tt_check "the editor goes on" tt_wait "║162"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "a quit without a name cannot keep the bases beyond the limit either" tt_wait "Save Failed ..."
tt_keys Space; tt_wait "║162"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "and the second ends normally" eval '[ "$(tt_exit_code)" = 0 ]'

# Pipes: a sequence larger than a pipe holds (8,000 bases at width 1 make
# 72,000 bytes in SelfForm).
mkfifo fifo
bases=$(printf 'ACGT%.0s' $(seq 2000))
start_width1 "$bases"
head -c 100 fifo >got100 &
reader=$!
tt_check "a reader that quits after 100 bytes fails the save with its reason" save_as fifo "Broken pipe"
wait "$reader"
tt_check "the reader had the first 100 bytes" cmp -s got100 <(selfform1 fifo "$bases" | head -c 100)
tt_check "the editor is still running" eval 'tt_wait_gone "Input FileName" && tt_has "HotKey : Alt-O"'
exec 3<>fifo  # a reader that never reads
started=$(date +%s)
tt_check "a reader that never reads fails the save with its reason" save_as fifo "Connection timed out" Space 30
waited=$(($(date +%s) - started))
tt_check "after about five seconds ($waited s)" eval '[ "$waited" -ge 5 ] && [ "$waited" -le 15 ]'
tt_check "the editor is still running after it" eval 'tt_wait_gone "Input FileName" && tt_has "HotKey : Alt-O"'
# Once more, now with the pipe full; SIGTERM while the write waits.
tt_keys M-s
tt_wait "Input FileName"
tt_text fifo; tt_keys Enter
sleep 1
tt_check "the write waits" eval '! tt_has "Save Done" && ! tt_has "Save Failed"'
kill -TERM "$(cat "$scratch/pid")"
tt_check "SIGTERM during the blocked write ends with exit code 1" eval '[ "$(tt_exit_code)" = 1 ]'
tt_check "and saves the whole sequence" cmp -s nucleopad.save <(selfform1 nucleopad.save "$bases")
tt_check "and leaves the terminal cooked" tt_exited_cooked
exec 3<&-
tt_check "no temporary file is left after the pipes" no_temporary
tt_done

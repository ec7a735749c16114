#!/usr/bin/env bash
# Checking a typing against another with the real editor: --compare's listing
# and exit codes, its differences heard in a real terminal through a
# stand-in PLAYMODL beside the editor (the lines shown, the keys, the
# terminal given back), and --verify's speech runs and last line.
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/saying.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir speaks none
log="$scratch/said"
# Each run notes what it says, then takes a fifth of a second to say it.
saying_stand_in speaks "$log" 0.2
editor=$(tt_editor_in "$scratch/speaks")
printf '>first.txt\r\n    1 ACGTTGCA \r\n' >first.txt
printf 'ACTTGGCAA\n' >second.txt

# The listing: each difference, then the sum; 1 when they differ, 0 when not, 2 for trouble.
"$editor" --compare first.txt second.txt >out 2>err </dev/null; code=$?
tt_check "--compare: 1 when they differ" [ $code = 1 ]
tt_check "  the columns named, each difference on a line, then the sum" \
  eval '[ "$(cat out)" = "$(printf "POS1 POS2 BASES1 BASES2\n3 3 G -\n6 5 - G\n8 8 - A\ndifferences: 3 (3 bases)")" ] && [ ! -s err ]'
"$editor" --compare first.txt first.txt >out </dev/null; code=$?
tt_check "--compare: 0 when the same" eval '[ $code = 0 ] && [ "$(cat out)" = "the same" ]'
"$editor" --compare first.txt missing.txt >out 2>err </dev/null; code=$?
tt_check "--compare: 2 for a missing file" eval '[ $code = 2 ] && [ ! -s out ]'
tt_check "  and why" grep -qx "nucleopad: missing.txt: No such file or directory" err
"$editor" --compare first.txt second.txt >/dev/full 2>err </dev/null; code=$?
tt_check "--compare: 2 when the listing cannot be written" [ $code = 2 ]

# Heard to the end, quicker and quieter: each difference's position, the
# first's bases, the second's (none: the number zero).
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --compare --aloud --speed 200 --volume 9 first.txt second.txt
code=$(tt_exit_code 40)
tt_check "heard to the end: the exit code of --compare" [ "$code" = 1 ]
tt_check "the switches as the editor gives them" eval '[ "$(head -1 "$log")" = "/V9 /R200 /S 3" ]'
tt_check "each position, then what each holds" eval '[ "$(said)" = "3 G 00 6 00 G 8 00 A " ]'
tt_check "each difference as its line" eval 'tt_screen | grep -qx "6 5 - G"'
tt_check "the sum at the end" eval 'tt_screen | grep -qx "differences: 3 (3 bases)"'
tt_check "the terminal given back cooked" tt_exited_cooked

# Keys act once the word being spoken has been said: Right to the next
# difference, Left back to the one before, Space pauses, q stops.
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --compare --aloud first.txt second.txt
tt_check "started" wait_runs 2           # "3", and G being said
tt_keys Right
tt_check "went on" wait_runs 3
tt_check "Right: the next difference from its position" eval '[ "$(said)" = "3 G 6 " ]'
tt_keys Left
tt_check "went back" wait_runs 5
tt_check "Left: the difference before" eval '[ "$(said | cut -d" " -f3-4)" = "6 3" ]'
tt_keys Space
tt_check "shown paused" tt_wait "(paused)"
n=$(runs); sleep 0.8
tt_check "nothing said while paused" [ "$(runs)" = "$n" ]
tt_keys q
code=$(tt_exit_code 10)
tt_check "q stops; the exit code still that of --compare" [ "$code" = 1 ]
tt_check "stopped, the terminal given back" tt_exited_cooked

# No speech program: 2, said on standard error.
tt_start sh -c "PATH='$scratch/none' '$(tt_editor_in "$scratch/none")' --compare --aloud first.txt second.txt 2>'$scratch/err'"
code=$(tt_exit_code 10)
tt_check "without a speech program: exit 2" [ "$code" = 2 ]
tt_check "and why" grep -qx "nucleopad: cannot run the speech program PLAYMODL" "$scratch/err"

# No sound device: the whole listing shown all the same, then why it was not heard.
mkdir quiet
tt_start sh -c "PATH='$TT_SYSTEM_PATH' '$(tt_quiet_editor_in "$scratch/quiet")' --compare --aloud first.txt second.txt 2>'$scratch/err'"
code=$(tt_exit_code 10)
tt_check "without a sound device: exit 2" [ "$code" = 2 ]
tt_check "  the whole listing shown" eval \
  '[ "$(tt_screen | sed -n 1,5p)" = "$(printf "POS1 POS2 BASES1 BASES2\n3 3 G -\n6 5 - G\n8 8 - A\ndifferences: 3 (3 bases)")" ]'
tt_check "  then the one line why" eval \
  '[ "$(cat "$scratch/err")" = "nucleopad: the speech program failed at the difference at 3: PLAYMODL: no sound device" ]'

# A second typing: each base spoken as typed, the position after one that
# differs (the third, and the ninth past the first's end), and the last line.
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" sh -c "'$editor' --verify first.txt 2>'$scratch/err'"
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text "acttTgcaC"
tt_check "the bases typed were checked" wait_runs 11
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
code=$(tt_exit_code 10)
tt_check "--verify: the editor ends as usual" [ "$code" = 0 ]
tt_check "the position spoken after each base that differs" eval '[ "$(said)" = "a c t 3 t T g c a C 9 " ]' || said
tt_check "the last line names the positions" \
  grep -qx "nucleopad: 2 differences from first.txt in 9 bases: 3 changed, 9 extra" "$scratch/err"
tt_done

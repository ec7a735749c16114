#!/usr/bin/env bash
# A saved sequence read aloud in a real terminal: what a stand-in PLAYMODL
# beside the editor is asked to say, the lines shown, the keys acting after
# the base being spoken, the terminal given back, and the refusals.
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/saying.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir speaks none
log="$scratch/said"
# Each run notes what it says, then takes half a second to say it.
saying_stand_in speaks "$log" 0.5
editor=$(tt_editor_in "$scratch/speaks")
printf '>seq.txt\r\n    1 ACGTACGTAC\r\n   11 GGGGGCCCCC\r\n   21 TTTTT \r\n' >seq.txt

# To the end, in groups of 4, quicker and quieter: every position, then its
# bases, four of one base in a group as the base and its count.
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --read --group 4 --speed 200 --volume 9 seq.txt
code=$(tt_exit_code 40)
tt_check "read to the end: exit 0" [ "$code" = 0 ]
tt_check "the switches as the editor gives them" eval '[ "$(head -1 "$log")" = "/V9 /R200 /S 1" ]'
tt_check "each group's position, then its bases" eval \
  '[ "$(said)" = "1 A C G T 5 A C G T 9 A C G G 13 G G G C 17 C 4 times 21 T 4 times 25 T " ]'
tt_check "each group as a SelfForm line" eval 'tt_screen | grep -qx "   13 GGGC"'
tt_check "the last position heard" tt_has "Last position heard: 25"
tt_check "the terminal given back cooked" tt_exited_cooked

# Keys act once the base being spoken has been said: Right to the next group,
# Space pauses and resumes, q stops (every base heard alone).
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --read --runs 0 seq.txt
tt_check "started" wait_runs 3            # "1", A, and C being said
tt_keys Right
tt_check "went on" wait_runs 5
tt_check "Right: the next group after the base being said" eval '[ "$(said)" = "1 A C 11 G " ]'
tt_keys Space
sleep 1.5
tt_check "Space: paused after the base being said" eval '[ "$(said)" = "1 A C 11 G " ]'
tt_check "shown paused" tt_has "(paused)"
tt_keys Space
tt_check "Space again: on it goes" wait_runs 8
tt_keys q
code=$(tt_exit_code 10)
tt_check "q stops after the base being said, exit 0" eval '[ "$code" = 0 ] && [ "$(runs)" -le 9 ]'
tt_check "the last position heard then" eval 'tt_screen | grep -qE "Last position heard: 1[45]"'
tt_check "stopped, the terminal given back" tt_exited_cooked

# Any file is read as the editor opens it: a GenBank file gives the bases of
# its ORIGIN lines, not its annotations.
cp "$NUCLEOPAD_SOURCE/tests/fixtures/formats/biopython.gb" seq.gb
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --read --from 141 --group 10 --speed 255 seq.gb
code=$(tt_exit_code 40)
tt_check "GenBank read to the end: exit 0" [ "$code" = 0 ]
tt_check "  its last bases, after their position" eval '[ "$(said)" = "141 g t t c t a c t a a " ]'
tt_check "  shown as a SelfForm line" eval 'tt_screen | grep -qx "  141 gttctactaa"'

# Stopped from outside and continued, then ended by SIGTERM while a base is
# said: the terminal is given back each time, the reading goes on after the
# stop, and the end is exit 1 with no process left behind.
: >"$log"
tt_start sh -c "echo \$\$ >'$scratch/pid'; PATH='$TT_SYSTEM_PATH' exec '$editor' --read seq.txt"
tt_check "started again" wait_runs 2
pid=$(cat "$scratch/pid")
kill -STOP "$pid"; sleep 0.3; kill -CONT "$pid"
n=$(runs)
tt_check "continued after a stop" wait_runs $((n + 2))
kill -TERM "$pid"
code=$(tt_exit_code 10)
tt_check "SIGTERM ends the reading with 1" [ "$code" = 1 ]
tt_check "  the terminal given back" tt_exited_cooked
tt_check "  no speech program left" eval '! pgrep -f "$scratch/speaks/PLAYMODL" >/dev/null'

# No speech program at all, beside the editor or on PATH: exit 1, said on
# standard error.
tt_start sh -c "PATH='$scratch/none' '$(tt_editor_in "$scratch/none")' --read seq.txt 2>'$scratch/err'"
code=$(tt_exit_code 10)
tt_check "without a speech program: exit 1" [ "$code" = 1 ]
tt_check "and why" grep -qx "nucleopad: cannot run the speech program PLAYMODL" "$scratch/err"

# From the last base: its position, then it alone.
: >"$log"
tt_start env PATH="$TT_SYSTEM_PATH" "$editor" --read --from 25 seq.txt
code=$(tt_exit_code 10)
tt_check "--from the last base: read, exit 0" eval '[ "$code" = 0 ] && [ "$(said)" = "25 T " ]'
# The speech program built beside the editor, on a machine without a sound
# device (no PulseAudio server, an empty ALSA configuration): reading stops
# at the first base, with the terminal given back, exit 1 and one line saying
# why, in the speech program's own words.
echo "autospawn = no" >client.conf
tt_start sh -c "HOME='$scratch' PULSE_SERVER='unix:$scratch/no-server' PULSE_CLIENTCONFIG='$scratch/client.conf' \
  ALSA_CONFIG_PATH=/dev/null PATH='$scratch/none' '$NUCLEOPAD_BUILD/nucleopad' --read seq.txt 2>'$scratch/err'"
code=$(tt_exit_code 20)
tt_check "no sound device: exit 1" [ "$code" = 1 ]
tt_check "  the terminal given back cooked" tt_exited_cooked
tt_check "  nothing claimed heard" eval '! tt_has "heard"'
tt_check "  one line on standard error, with the speech program's reason" eval \
  '[ "$(wc -l <"$scratch/err")" = 1 ] && grep -qx "nucleopad: the speech program failed at base 1: PLAYMODL: no sound device.*" "$scratch/err"'

# Refusals, before the terminal is touched.
"$editor" --read --from 26 seq.txt 2>err </dev/null
tt_check "--from past the end: exit 2" [ $? = 2 ]
tt_check "  and why" grep -qx "nucleopad: --from 26: seq.txt has 25 bases" err
printf 'AC\001GT\n' >bad.txt
"$editor" --read bad.txt 2>err </dev/null
tt_check "a bad file: exit 2" [ $? = 2 ]
"$editor" --read missing.txt 2>err </dev/null
tt_check "a missing file: exit 2" [ $? = 2 ]
tt_check "  and why" grep -qx "nucleopad: missing.txt: No such file or directory" err
tt_done

#!/usr/bin/env bash
# The editor against the signals a terminal program meets: ended by SIGTERM
# or SIGHUP with unsaved bases (the emergency save), stopped and continued
# from outside, resized in the middle of a dialog, a FullRead page or the
# speech program, and crashed.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir bin
# A speech program that takes its time, so a resize can land while it runs.
printf '#!/bin/sh\nsleep 0.4\n' >bin/PLAYMODL
chmod +x bin/PLAYMODL
editor=$(tt_editor_in "$scratch/bin")

body() { tt_screen | sed -n '2,24p'; }

# Starts the editor (its pid in $scratch/pid), answers the options, types bases.
start() {
  local speak=$1 bases=$2
  tt_start sh -c "echo \$\$ >'$scratch/pid'; PATH='$scratch/bin:$TT_SYSTEM_PATH' exec '$editor'"
  tt_wait "Toggle  Speak  ==>"
  tt_text "$speak"; tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
  if [ -n "$bases" ]; then
    tt_text "$bases"
    tt_wait_cursor "$((8 + ${#bases} % 4)),$((3 + ${#bases} / 4))"
  fi
}
pid() { cat "$scratch/pid"; }

# SIGTERM: the unsaved bases are written, the terminal is given back, one line names the file.
start Q ACGTAC
kill -TERM "$(pid)"
tt_check "SIGTERM ends with exit code 1" eval '[ "$(tt_exit_code)" = 1 ]'
tt_check "SIGTERM saves the sequence" eval '[ "$(cat nucleopad.save)" = "$(printf ">nucleopad.save\r\n    1 ACGT\r\n    5 AC ")" ]'
tt_check "SIGTERM names the file" eval 'tt_screen | grep -qF "written to nucleopad.save"'
tt_check "SIGTERM leaves the terminal cooked" tt_exited_cooked

# SIGHUP: saved beside the first, never over it.
start Q GG
kill -HUP "$(pid)"
tt_check "SIGHUP ends with exit code 1" eval '[ "$(tt_exit_code)" = 1 ]'
tt_check "SIGHUP saves to a new name" eval '[ "$(cat nucleopad.save.1)" = "$(printf ">nucleopad.save.1\r\n    1 GG ")" ]'
tt_check "the first save is untouched" grep -q ACGT nucleopad.save

# Nothing typed: nothing to save.
start Q ""
kill -TERM "$(pid)"
tt_check "SIGTERM with nothing typed ends with 1" eval '[ "$(tt_exit_code)" = 1 ]'
tt_check "and writes no file" eval '[ ! -e nucleopad.save.2 ]'

# Stopped from outside, as a job of an interactive shell: the terminal is
# given back to the shell; brought back with fg, the screen is repainted.
tt_start env PS1='shell> ' bash --norc --noprofile -i
tt_wait 'shell>'
tt_text "echo \$\$ >'$scratch/shell'; PATH='$scratch/bin:$TT_SYSTEM_PATH' '$editor'"; tt_keys Enter
tt_wait "Toggle  Speak  ==>"
tt_text "Q"; tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text "ACG"
tt_wait_cursor "11,3"
before=$(body)
pkill -TSTP -P "$(cat "$scratch/shell")" -x nucleopad
tt_wait "Stopped"
tt_check "a stop gives the terminal back to the shell" eval '! tt_screen | grep -qF "HotKey" && tt_row "$(($(tt_cursor | cut -d, -f2)))" | grep -qF "shell>"'
tt_text "fg"; tt_keys Enter
tt_wait "HotKey : Alt-O"
tt_check "brought back, the screen is repainted" eval '[ "$(body)" = "$before" ]'
tt_text "T"
tt_check "and keys are read again" tt_wait_cursor "8,4"

# Resizes: in a dialog, on a FullRead page and while the speech program runs.
storm() { local i; for i in 1 2 3 4 5 6; do tt_resize 60 20; tt_resize 100 30; done; tt_resize 80 25; sleep 0.3; }
tt_keys M-o
# The dialog asks one option at a time; the cursor after the first question
# means its whole frame has been drawn.
tt_wait "Toggle  Speak  ==>"
tt_wait_cursor "75,13"
in_dialog=$(body)
storm
tt_check "a resize storm in the options dialog leaves it intact" eval '[ "$(body)" = "$in_dialog" ]'
tt_text "Y"; tt_keys Enter Enter Enter Enter
tt_wait_gone "Default Speak"
tt_keys M-r
tt_wait "#/p/CR/q"
on_page=$(body)
storm
tt_check "a resize storm on a FullRead page leaves it intact" eval '[ "$(body)" = "$on_page" ]'
tt_text "q"; tt_keys Enter
tt_wait_gone "#/p/CR/q"
tt_text "A"
sleep 0.1
tt_resize 60 20; tt_resize 80 25
tt_wait_cursor "9,4"
sleep 0.5
tt_check "a resize while speaking leaves the screen intact" eval 'tt_row 3 | grep -qF "║ACGT║" && tt_row 4 | grep -qF "║A   ║"'
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_wait_gone "HotKey"
# Typed so that its own echo does not read as the code it prints.
tt_text 'echo "[exit" "$?]"'; tt_keys Enter
tt_check "and the editor still ends normally" eval '[ "$(tt_exit_code)" = 0 ]'

# A crash gives the terminal back.
start Q AC
kill -SEGV "$(pid)"
tt_check "a crash ends the editor" eval '[ "$(tt_exit_code)" = 139 ]'
tt_check "and leaves the terminal cooked" tt_exited_cooked
tt_done

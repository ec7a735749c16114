#!/usr/bin/env bash
# The editor in a real 80x25 terminal: the start-up sequence, the standing
# screen and its colours, keys reaching the command loop, and the way out.
set -u
. "$(dirname "$0")/lib.sh"
fixtures="$NUCLEOPAD_SOURCE/tests/fixtures"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir "$scratch/bin"
editor=$(tt_quiet_editor_in "$scratch/bin")  # a speech program without a sound device

# The characters of a screen fixture, trailing blanks cut, as tmux shows text.
fixture_text() { sed -E 's/\|[0-9A-F]{160}$//; s/ *$//' "$fixtures/$1.screen"; }
# Character n (1-based) of row r, counted in characters, not bytes.
char_at() { local row; row=$(tt_row "$1"); LC_ALL=C.UTF-8; printf '%s' "${row:$(($2 - 1)):${3:-1}}"; }
# Ends this tmux server and waits until it is gone, so the next one is new.
screen_text() { tt_screen | sed 's/ *$//'; }
# The cursor reaches a place within two seconds.
# The SGR colours tmux reports for a row: the escape sequences only.
sgr_of_row() { tt_screen_e | sed -n "$(($1 + 1))p" | grep -o $'\e\\[[0-9;]*m' | tr -d '\033' | tr '\n' ' '; }

# Start-up with Enter at every prompt gives exactly the standing screen.
tt_start env PATH="$scratch:$TT_SYSTEM_PATH" "$editor"
tt_wait "Toggle  Speak  ==>"
tt_check "logo is blue on light grey" eval '[[ "$(sgr_of_row 0)" == *"[34m"* && "$(sgr_of_row 0)" == *"[47m"* ]]'
tt_check "options asked in the Base window over the logo" tt_has "Default Volume = 100"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_check "standing screen matches the picture" eval '[ "$(screen_text)" = "$(fixture_text start_default)" ]'
tt_check "title line brown on light grey" eval '[[ "$(sgr_of_row 0)" == *"33"* && "$(sgr_of_row 0)" == *"47"* ]]'
tt_check "cursor in the Sequence window" tt_wait_cursor "8,3"

# Keys reach the command loop decoded.
tt_keys Down Down Right
tt_check "arrows move the cursor" tt_wait_cursor "9,5"
tt_keys C-e C-s
tt_check "Ctrl-E and Ctrl-S move up and left" tt_wait_cursor "8,4"
tt_keys C-x C-d
tt_check "Ctrl-X and Ctrl-D move down and right" tt_wait_cursor "9,5"
tt_check "no bell before a key that ticks" eval '[ "$(tt_bell)" = 0 ]'
tt_keys BSpace Tab
tt_hex 1b 5b 39 39 7a
tt_hex 1b 5b 32 3b 35 7e
tt_check "Backspace, Tab and unknown sequences type nothing" tt_wait_cursor "9,5"
tt_check "with no sound device the tick is the terminal bell" eval '[ "$(tt_bell)" = 1 ]'
tt_text "é"
tt_check "the cursor went on" tt_wait_cursor "10,5"
tt_check "é is typed as a base" eval '[ "$(char_at 5 10)" = "é" ]'
tt_keys M-o
tt_wait "Default Speak  =   Y"
tt_keys Enter Enter Enter Enter
tt_wait_gone "Default Speak"
tt_keys C-c
tt_wait "Input FileName"
tt_keys Enter
tt_wait_gone "Input FileName"
tt_keys M-S
tt_wait "Input FileName"
tt_keys Enter
tt_wait_gone "Input FileName"
tt_check "nothing else was typed" eval '[ "$(char_at 5 9 4)" = " é  " ]'

# Alt-X saves and quits; an empty name writes nothing and the exit code is 0.
tt_keys M-x
tt_wait "Input FileName"
tt_keys Enter
tt_check "Alt-X ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "terminal back in cooked mode" tt_exited_cooked
tt_check "no file was written" eval '[ "$(ls -A "$scratch")" = bin ]'

# Esc does the same, after a start with width 60 (the Sequence window over the right-hand windows).
tt_start env PATH="$scratch:$TT_SYSTEM_PATH" "$editor"
tt_wait "Toggle  Speak  ==>"
tt_text "Q"; tt_keys Enter; tt_text "60"; tt_keys Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_check "width 60 start matches the picture" eval '[ "$(screen_text)" = "$(fixture_text start_width60)" ]'
tt_keys Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "Esc ends with exit code 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_done

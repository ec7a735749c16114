#!/usr/bin/env bash
# The editor on terminals smaller than its 80x25 screen: at 80x24 it shows
# rows 2 to 25 and works as at 80x25 (start, type, save, quit); smaller, its
# notice says that Esc leaves, and Esc leaves as Esc with an empty name does,
# the terminal given back and the unsaved bases kept.
set -u
. "$(dirname "$0")/lib.sh"
fixtures="$NUCLEOPAD_SOURCE/tests/fixtures"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir bin state
editor=$(tt_quiet_editor_in "$scratch/bin")
export XDG_STATE_HOME="$scratch/state"
# The files the unsaved sequences are kept in.
kept() { ls "$scratch"/state/nucleopad/unsaved-*.txt 2>/dev/null; }

# A screen fixture's text without its first row, trailing blanks cut.
fixture_below_title() { sed -E 's/\|[0-9A-F]{160}$//; s/ *$//' "$fixtures/$1.screen" | tail -n +2; }
screen_text() { tt_screen | sed 's/ *$//'; }
same_as_fixture() {
  [ "$(screen_text)" = "$(fixture_below_title "$1")" ] ||
    { diff <(fixture_below_title "$1") <(screen_text) | head -20; return 1; }
}
file_is() { cmp -s "$1" <(printf "$2") || { echo "  $1:"; od -c "$1"; return 1; }; }
# The editor in a shell that notes its exit code and standard error.
start() {
  rm -f "$scratch/code" "$scratch/err"
  tt_start sh -c "PATH='$TT_SYSTEM_PATH' '$editor'; echo \$? >'$scratch/code'"
}
start_noting() {
  rm -f "$scratch/code" "$scratch/err"
  tt_start sh -c "PATH='$TT_SYSTEM_PATH' '$editor' 2>'$scratch/err'; echo \$? >'$scratch/code'"
}
exit_code() {
  local i
  for i in $(seq 100); do [ -s "$scratch/code" ] && { cat "$scratch/code"; return; }; sleep 0.05; done
  echo none
}
cooked() {
  local s f
  s=$(tt_stty)
  for f in icanon isig iexten echo icrnl ixon; do grep -qw -- "$f" <<<"$s" || { echo "  not $f"; return 1; }; done
}

# ---- 80x24: rows 2 to 25 of the screen, and everything works.
TT_COLS=80 TT_ROWS=24 start
tt_check "80x24: the options asked over the logo" tt_wait "Toggle  Speak  ==>"
tt_check "  no notice" eval '! tt_has "too small"'
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_check "  the standing screen below its title bar" same_as_fixture start_default
tt_check "  the cursor in the Sequence window, a row up" tt_wait_cursor "8,2"
tt_text ACGTA
tt_check "  typed bases echoed" eval 'tt_wait_cursor "9,3" && tt_row 2 | grep -qF "║ACGT║" && tt_row 3 | grep -qF "║A   ║"'
tt_keys M-s; tt_wait "Input FileName"; tt_text seq.txt; tt_keys Enter
tt_wait "Save Done ..."; tt_keys Space; tt_wait_gone "Input FileName"
tt_check "  saved byte for byte" file_is seq.txt '>seq.txt\r\n    1 ACGT\r\n    5 A '
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "  Esc and an empty name end it with 0" eval '[ "$(exit_code)" = 0 ]'
tt_check "  the terminal given back" cooked

# From 80x25 to 80x24 and back while it runs: the same screen, one row up.
start
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
full=$(tt_screen)
tt_resize 80 24
tt_check "shrunk to 80x24: rows 2 to 25" eval 'tt_wait_cursor "8,2" && [ "$(tt_screen)" = "$(tail -n +2 <<<"$full")" ]'
tt_resize 80 25
tt_check "  grown back: all 25" eval 'tt_wait_cursor "8,3" && [ "$(tt_screen)" = "$full" ]'
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "  ends with 0" eval '[ "$(exit_code)" = 0 ]'

# ---- 60x20: the notice, keys held behind it, Esc leaves.
TT_COLS=60 TT_ROWS=20 start
tt_check "60x20: the notice names both sizes" tt_wait "this one is 60x20."
tt_check "  and the size needed" tt_has "Nucleopad needs 80x24,"
tt_check "  that Esc leaves" tt_has "Esc leaves; unsaved bases are kept."
tt_keys Enter q C-c C-z
sleep 0.3
tt_check "  other keys are held" eval 'tt_has "this one is 60x20." && [ ! -e "$scratch/code" ]'
tt_keys Escape
tt_check "  Esc leaves with 0" eval '[ "$(exit_code)" = 0 ]'
tt_check "  the terminal given back" cooked
tt_check "  nothing to keep, nothing written" eval '[ -z "$(kept)" ]'

# Bases typed, then the terminal made too small: Esc leaves as Esc with an
# empty name would, and keeps them; keys typed behind the notice are not acted on.
start_noting
tt_wait "Toggle  Speak  ==>"
tt_text Q; tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text ACG
tt_wait_cursor "11,3"
tt_resize 60 20
tt_wait "this one is 60x20."
tt_text T
tt_keys Escape
tt_check "typed, then too small: Esc leaves with 0" eval '[ "$(exit_code)" = 0 ]'
tt_check "  the terminal given back" cooked
unsaved=$(kept)
tt_check "  the typed bases kept, in one file" eval '[ "$(kept | wc -l)" = 1 ] && file_is "$unsaved" ">$unsaved\\r\\n    1 ACG \\r\\n    5 "'
tt_check "  and said where" grep -qF "nucleopad: the unsaved sequence is kept in $unsaved" "$scratch/err"
tt_done

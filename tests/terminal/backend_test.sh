#!/usr/bin/env bash
# The terminal backend in a real terminal (tmux), through the probe program:
# the screen's glyphs, colours and cursor; keys as the terminal sends them;
# a terminal too small and grown back; resizes during every kind of wait;
# suspend and continue; termination, hangup and a crash giving the terminal
# back; the end of a child program seen at once; a locale that is not UTF-8;
# a terminal that cannot address the cursor.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=${NUCLEOPAD_BUILD:-$here/../../build-term}
probe="$build/tests/terminal/termprobe"
[ -x "$probe" ] || { echo "no probe at $probe (build the termprobe target)"; exit 1; }
work=$(mktemp -d)
trap 'tt_cleanup; rm -rf "$work"' EXIT

# The top of the probe's screen, as the terminal must show it.
expected_top=$(cat <<'ROWS'
 Nucleopad terminal probe
 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼  ╔════════════════════════╗  ┌────────────────┐
 !"#$%&'()*+,-./0123456789:;<=>?  ║                        ║  │                │
@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_  ║ double frame           ║  │ single frame   │
`abcdefghijklmnopqrstuvwxyz{|}~⌂  ║                        ║  │                │
ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ  ║                        ║  │                │
áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐  ╚════════════════════════╝  └────────────────┘
└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ 

################              B
ROWS
)

# The last N keys in the probe's log, "char:scan" each.
log_tail() { tt_screen | sed -n '15,22p' | tr -s ' ' '\n' | grep . | tail -n "$1" | tr '\n' ' ' | sed 's/ $//'; }
# Sends keys, waits until the probe has counted them, compares what it read.
keys_give() {
  local expect=$1 n before
  shift
  n=$(wc -w <<<"$expect")
  before=$(tt_row 12 | sed 's/count //')
  "$@"
  tt_wait "count $((before + n))" || return 1
  local got
  got=$(log_tail "$n")
  [ "$got" = "$expect" ] || { echo "  read:     $got"; echo "  expected: $expect"; return 1; }
}
same_screen() { [ "$(tt_screen)" = "$1" ] || { echo "  the screen differs:"; diff <(echo "$1") <(tt_screen) | head -20; return 1; }; }
cooked() { local s; s=$(tt_stty); for f in icanon isig iexten echo icrnl ixon; do grep -qw -- "$f" <<<"$s" || { echo "  not $f"; return 1; }; done; }
raw() { local s; s=$(tt_stty); for f in -icanon -isig -iexten -echo -icrnl -ixon; do grep -qw -- "$f" <<<"$s" || { echo "  not $f"; return 1; }; done; }
probe_pid() { cat "$work/pid"; }
stopped() { [ "$(ps -o stat= -p "$(probe_pid)" | cut -c1)" = T ]; }

# ---- The screen and the keys, in UTF-8.
# F8 runs a program that notes what it was given, then takes its time.
tt_start "$probe" --job --pidfile "$work/pid" --run sh -c \
  "readlink /proc/\$\$/fd/0 /proc/\$\$/fd/2 >'$work/fds'; ps -o sid= -p \$\$ >'$work/sid'; echo \$\$ >'$work/child'; sleep 2"
tt_wait "count 0"
tt_check "glyphs and frames" [ "$(tt_screen | head -11)" = "$expected_top" ]
style_is() { local got; got=$(tt_style "$1" "$2"); [ "$got" = "$3" ] || { echo "  cell $1,$2: $got, not $3"; return 1; }; }
# Light grey on black is the terminal's colour pair 0: explicit or its own.
grey_on_black() { local got; got=$(tt_style "$1" "$2"); [ "$got" = "37 40" ] || [ "$got" = "39 49" ] || { echo "  cell $1,$2: $got"; return 1; }; }
tt_check "blue on light grey" style_is 0 1 "34 47"
greys() { grey_on_black 1 1 && grey_on_black 2 1 && grey_on_black 8 31 && grey_on_black 3 70; }
# CGA order in the attribute, the terminal's order on screen.
foregrounds() {
  local sgr=(30 34 32 36 31 35 33 37 90 94 92 96 91 95 93 97) c
  for c in $(seq 0 15); do style_is 10 "$c" "${sgr[$c]} 40" || return 1; done
}
backgrounds() {
  local sgr=(40 44 42 46 41 45 43 47) c
  for c in $(seq 0 7); do style_is 10 $((20 + c)) "37 ${sgr[$c]}" || return 1; done
}
tt_check "light grey on black" greys
tt_check "the 16 foregrounds, 8 to 15 bright" foregrounds
tt_check "the 8 backgrounds" backgrounds
tt_check "blink" style_is 10 30 "37 40 5"
tt_check "yellow on blue frame" style_is 1 34 "93 44"
tt_check "cursor at the console cursor" [ "$(tt_cursor)" = "20,12" ]
tt_check "raw mode while running" raw

tt_check "arrows and editing keys" keys_give "0:72 0:80 0:75 0:77 0:82 0:83 0:71 0:79 0:73 0:81" \
  tt_keys Up Down Left Right IC DC Home End PPage NPage
tt_check "cursor follows" [ "$(tt_cursor)" = "30,12" ]
tt_check "function keys" keys_give "0:59 0:60 0:61 0:62 0:63 0:64 0:133 0:134" tt_keys F1 F2 F3 F4 F5 F6 F11 F12
tt_check "alt letters" keys_give "0:45 0:45 0:19 0:24 0:31 0:33 0:16 0:50" tt_keys M-x M-X M-r M-o M-s M-f M-q M-m
tt_check "alt-shift-o alone" keys_give "0:24" tt_keys M-O
tt_check "alt-backspace" keys_give "0:14" tt_keys M-BSpace
tt_check "ctrl letters are keys, not signals or flow control" keys_give "1:0 3:0 19:0 17:0 26:0 22:0 15:0 28:0" \
  tt_keys C-a C-c C-s C-q C-z C-v C-o 'C-\'
tt_check "enter, tab, line feed, both backspaces" keys_give "13:0 9:0 10:0 8:0 8:0" tt_keys Enter Tab C-j BSpace C-h
tt_check "e acute and a box character" keys_give "130:0 205:0 97:0" tt_text "é═a"
tt_check "invalid utf-8 dropped, the next byte kept" keys_give "40:0" tt_hex c3 28
tt_check "esc alone" keys_give "27:0" tt_keys Escape
tt_check "esc esc" keys_give "27:0 27:0" tt_keys Escape Escape
tt_check "unknown sequence is one 0" keys_give "0:0 97:0" tt_hex 1b 5b 39 39 7e 61
tt_check "modified keys" keys_give "0:141 0:115 0:84" tt_hex 1b 5b 31 3b 35 41 1b 5b 31 3b 35 44 1b 5b 31 3b 32 50
tt_check "application-mode and linux console forms" keys_give "0:72 0:59 0:59" tt_hex 1b 4f 41 1b 4f 50 1b 5b 5b 41

# ---- Too small, and back.
before=$(tt_screen)
tt_resize 60 20
tt_check "too-small notice with both sizes" tt_wait "this one is 60x20."
tt_check "  saying what is needed" tt_wait "needs 80x24"
tt_resize 80 25
tt_check "screen intact after growing back" tt_wait "count " 
tt_check "  byte for byte" same_screen "$before"
tt_check "cursor back in place" [ "$(tt_cursor)" = "$(( 20 + $(tt_row 12 | sed 's/count //') % 40 )),12" ]

# ---- A storm of resizes.
for i in $(seq 1 40); do
  tt_resize $((40 + (i * 37) % 90)) $((10 + (i * 11) % 30))
  kill -WINCH "$(probe_pid)"
done
tt_resize 80 25
sleep 0.5
tt_check "resize storm leaves the screen intact" tt_wait "count "
tt_check "  byte for byte" same_screen "$before"
tt_check "  keys still read" keys_give "0:72" tt_keys Up
before=$(tt_screen)

# ---- Resizes during Sleep (F9) and while a program runs (F8).
tt_keys F9
tt_wait sleeping
tt_resize 70 20
tt_check "notice while sleeping" tt_wait "this one is 70x20"
tt_resize 80 25
tt_check "screen back while sleeping" tt_wait sleeping
tt_wait slept
tt_keys F8
tt_wait running
tt_resize 75 24
tt_check "notice while a program runs" tt_wait "this one is 75x24"
tt_resize 80 25
tt_check "screen back while it runs" tt_wait running
tt_check "the program ran to its end" tt_wait ran
child_apart() {
  [ "$(tr '\n' ' ' <"$work/fds")" = "/dev/null /dev/null " ] || { echo "  fds: $(cat "$work/fds")"; return 1; }
  [ "$(tr -d ' ' <"$work/sid")" = "$(cat "$work/child")" ] || { echo "  not a session of its own"; return 1; }
}
tt_check "the program had /dev/null and a session of its own" child_apart
tt_check "  and left the terminal raw" raw
before=$(tt_screen)

# ---- Suspended from outside, and continued.
kill -TSTP "$(probe_pid)"
tt_check "suspend gives the normal screen back" tt_wait_gone "terminal probe"
tt_check "  in cooked mode" cooked
tt_check "  and stops" stopped
kill -CONT "$(probe_pid)"
tt_check "continue repaints the whole screen" tt_wait "terminal probe"
tt_check "  byte for byte" same_screen "$before"
tt_check "  in raw mode again" raw
tt_check "  reading keys" keys_give "3:0" tt_keys C-c

tt_keys F10
tt_check "F10 ends the probe with code 0" [ "$(tt_exit_code)" = 0 ]
tt_check "  leaving the terminal cooked" cooked
tt_cleanup

# ---- A crash: the terminal comes back cooked, the signal still kills.
tt_start "$probe" --pidfile "$work/pid"
tt_wait "count 0"
kill -SEGV "$(probe_pid)"
tt_check "segfault ends it by the signal" [ "$(tt_exit_code)" = 139 ]
# The wrapper ran stty -a in the pane after the probe died.
pane_says_cooked() { local s; s=$(tt_screen); for f in icanon isig echo icrnl ixon; do grep -qw -- "$f" <<<"$s" || return 1; done; }
tt_check "  stty in the pane shows cooked mode" pane_says_cooked
tt_check "  alternate screen left" tt_wait_gone "terminal probe"
tt_check "  cursor shown" [ "$(tt_tmux display-message -p -t "$TT_TARGET" '#{cursor_flag}')" = 1 ]
tt_cleanup

# ---- SIGTERM runs the hook, gives the terminal back, exits with 1.
tt_start "$probe" --pidfile "$work/pid" --hook "$work/hook"
tt_wait "count 0"
kill -TERM "$(probe_pid)"
tt_check "SIGTERM exits with 1" [ "$(tt_exit_code)" = 1 ]
tt_check "  after the hook" grep -qx "hook 15" "$work/hook"
tt_check "  terminal cooked" cooked
tt_cleanup

# ---- SIGHUP: the hook, then exit 1 at once, without waiting on the terminal.
rm -f "$work/hook"
tt_start "$probe" --pidfile "$work/pid" --hook "$work/hook"
tt_wait "count 0"
kill -HUP "$(probe_pid)"
tt_check "SIGHUP exits with 1" [ "$(tt_exit_code)" = 1 ]
tt_check "  after the hook" grep -qx "hook 1" "$work/hook"
tt_cleanup

# ---- A locale that is not UTF-8.
TT_LANG=C tt_start "$probe"
tt_wait "count 0"
so=$'\x0e'
tt_check "C locale: frames drawn with the alternate characters" grep -qF "${so}lqqqqqqqqqqqqqqqqqqqqqqqqk" <(tt_screen_e)
tt_check "  text legible" grep -qF " Nucleopad terminal probe" <(tt_screen)
tt_check "  accented letters as plain ones" [ "$(tt_row 5 | cut -c1-28)" = "CueaaaaceeeiiiAAEaAooouuyOUc" ]
keys_and_latin1() { tt_keys Up M-x C-c && tt_hex e9; }
tt_check "  keys still decoded, 8-bit characters as Latin-1" keys_give "0:72 0:45 3:0 130:0" keys_and_latin1
tt_keys F10
tt_check "  ends with 0" [ "$(tt_exit_code)" = 0 ]
tt_cleanup

# ---- Fewer colours: 8 with 64 pairs (bright foregrounds bold), and none at all.
eight_colours() {
  local sgr=(30 34 32 36 31 35 33 37) c
  for c in $(seq 0 7); do
    style_is 10 "$c" "${sgr[$c]} 40" && style_is 10 $((c + 8)) "${sgr[$c]} 40 1" || return 1
  done
  style_is 0 1 "34 47" && style_is 24 3 "30 47" && grey_on_black 1 1
}
tt_start env TERM=xterm "$probe"
tt_wait "count 0"
tt_check "8 colours, 64 pairs: every combination, bright as bold" eight_colours
tt_keys F10
tt_exit_code >/dev/null

monochrome() {
  style_is 0 1 "39 49 7" && style_is 24 3 "39 49 7" && style_is 10 27 "39 49 7" &&  # light grey backgrounds
    style_is 1 1 "39 49" && style_is 10 21 "39 49" &&                               # black and blue ones
    style_is 10 15 "39 49 1" && style_is 10 30 "39 49 5"
}
tt_start env TERM=vt220 "$probe"
tt_wait "count 0"
tt_check "no colours: light backgrounds reversed, bright bold, blink" monochrome
tt_keys F10
tt_exit_code >/dev/null

# ---- A program run thousands of times: the end of each is seen at once,
# never missed until a timeout runs out (a program that ends while the wait
# begins was once seen only a second later).
tt_start "$probe" --repeat 6000 --run /bin/true
tt_wait "count 0"
tt_keys F8
tt_wait "ran 6000" 120
longest=$(tt_row 23 | sed -n 's/.*longest \([0-9]*\) ms.*/\1/p')
tt_check "6000 runs of a program, none waited on for long (longest $longest ms)" [ "${longest:-9999}" -lt 500 ]
tt_keys F10
tt_exit_code >/dev/null

# ---- A terminal that cannot place the cursor is refused before it is touched.
tt_start env TERM=dumb "$probe"
tt_check "dumb terminal refused with code 1" [ "$(tt_exit_code)" = 1 ]
tt_check "  with a clear message" tt_wait "cannot place the cursor"

tt_done

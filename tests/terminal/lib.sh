# A small library for tests in a real terminal: a tmux server of the test's
# own, one pane of exactly 80x25, keys sent to it and its screen read back.
#
#   . "$(dirname "$0")/lib.sh"
#   tt_start CMD ARGS...    start CMD in a fresh 80x25 pane of a new server (the
#                           last one is ended), LANG=C.UTF-8, TERM=tmux-256color
#                           (set TT_LANG / TT_TERM first to change them, and
#                           TT_COLS / TT_ROWS for another size). When
#                           CMD ends, the pane shows "[exit N]" and the
#                           terminal's modes (stty -a).
#   tt_keys KEY...          tmux key names: Up, F10, M-x, C-c, Escape, ...
#   tt_text STRING          typed literally (UTF-8 as it is)
#   tt_hex HH...            raw bytes, in hexadecimal: tt_hex 1b 5b 41
#   tt_screen               the pane's text;  tt_screen_e  with colours (SGR)
#   tt_row N                row N (0-based) of the text
#   tt_style ROW COL        the colours of one cell as SGR numbers, "fg bg"
#                           and any other attributes: "34 47", "93 44 5"
#                           (39 49: the terminal's own colours)
#   tt_wait TEXT [SECONDS]  until TEXT is on screen (default 10 s)
#   tt_wait_gone TEXT [S]   until it is not
#   tt_exit_code [SECONDS]  waits for CMD to end and prints its exit code
#   tt_cursor               "col,row" of the terminal's cursor, 0-based
#   tt_wait_cursor C,R [S]  until the cursor stands there (default 5 s)
#   tt_has TEXT             whether TEXT is on screen
#   tt_exited_cooked        after CMD ended: its terminal was left in cooked mode
#   tt_resize COLS ROWS     resizes the pane's window
#   tt_stty                 stty -a of the pane's terminal, from outside
#   tt_bell                 1 once the pane has rung the terminal bell, else 0
#   tt_editor_in DIR        copies the editor into DIR and prints the copy's
#                           path: the editor runs the PLAYMODL beside itself,
#                           so a stand-in there is the one it finds
#   tt_quiet_editor_in DIR  the same, with a stand-in PLAYMODL beside it that
#                           fails at once, as one without a sound device does
#   TT_SYSTEM_PATH          the system's folders, for the PATH of the programs
#                           under test (/usr/bin:/bin unless set). What a test
#                           needs it puts first; terminal.planted runs tests
#                           with a PLAYMODL planted in these folders, to show
#                           that none relies on there being none
#   tt_check NAME CMD...    runs CMD; reports NAME as passed or failed
#   tt_done                 ends the server; exits 1 if any check failed
#   tt_notes                defined by a script that knows more than the
#                           screen shows (what its programs did): a check that
#                           fails, or a wait that runs out, shows its output
# In a build with AddressSanitizer or UndefinedBehaviorSanitizer, what they
# report about the programs under test goes to files of the script's own
# (the pane is no place for it); tt_done fails when there are any, and shows
# them, as does a wait that runs out.
# A wait that runs out ends the whole script at once with exit code 1, naming
# what it waited for (and the check it was part of) and showing the screen,
# even from inside $(...): what follows it would only test a screen that
# never came. The server is killed when the script exits, however it exits.
# Each script has a runtime folder of its own ($XDG_RUNTIME_DIR), so the
# speech server an editor starts is the script's own; it is ended with the
# script (tt_stop_speech DIR ends the one of another folder). An unsaved
# sequence a test leaves is kept there too ($XDG_STATE_HOME), not in the
# user's own state folder. Its own $XDG_CONFIG_HOME holds no configuration
# file. The tmux servers' sockets are in a folder of the script's own,
# removed with it.

TT_SERIAL=0
TT_SOCKET="nucleopad-test-$$-0"
TT_TARGET="tt:0.0"
TT_FAILED=0
TT_LANG="${TT_LANG:-C.UTF-8}"
TT_TERM="${TT_TERM:-tmux-256color}"
TT_COLS="${TT_COLS:-80}"
TT_ROWS="${TT_ROWS:-25}"
TT_MAIN=$$
TT_CHECK=""

TT_SYSTEM_PATH="${TT_SYSTEM_PATH:-/usr/bin:/bin}"

TT_CONF=$(mktemp)
TT_SOCKETS=$(mktemp -d)
TT_REPORTS=""
TT_RUNTIME=$(mktemp -d)
export XDG_RUNTIME_DIR="$TT_RUNTIME"
export XDG_STATE_HOME="$TT_RUNTIME/state"
# The editor's configuration file is the script's own too: none unless it
# writes one to $XDG_CONFIG_HOME/nucleopad/nucleopad.conf. Open to everyone,
# so that an editor run as another user finds none rather than a folder it
# may not enter.
TT_CONFIG=$(mktemp -d)
chmod 755 "$TT_CONFIG"
export XDG_CONFIG_HOME="$TT_CONFIG"

tt_tmux() { TMUX_TMPDIR="$TT_SOCKETS" LC_ALL=C.UTF-8 tmux -u -L "$TT_SOCKET" -f "$TT_CONF" "$@"; }

# Ends the speech servers that keep their socket in the runtime folder DIR.
tt_stop_speech() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(cat "$p/comm" 2>/dev/null)" = playmodl-speech ] || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$1" && kill "${p#/proc/}" 2>/dev/null
  done
  return 0
}

tt_cleanup() {
  tt_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$TT_CONF"
  rm -rf "$TT_SOCKETS"
  tt_stop_speech "$TT_RUNTIME"
  rm -rf "$TT_RUNTIME" "$TT_CONFIG"
}
trap tt_cleanup EXIT
trap 'exit 1' USR1  # a wait in a subshell ran out

tt_start() {
  local cmd wrapper
  if [ -z "$TT_REPORTS" ]; then
    TT_REPORTS=$(mktemp -d)
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$TT_REPORTS/asan"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$TT_REPORTS/ubsan"
  fi
  tt_tmux kill-server >/dev/null 2>&1 || true
  TT_SERIAL=$((TT_SERIAL + 1))  # a new server each time: the last one may still be going away
  TT_SOCKET="nucleopad-test-$$-$TT_SERIAL"
  printf 'set -g default-terminal "%s"\n' "$TT_TERM" >"$TT_CONF"
  cmd=$(printf '%q ' "$@")
  wrapper="$cmd; code=\$?; printf '\\n[exit %s]\\n' \"\$code\"; stty -a; exec sleep 100000"
  tt_tmux new-session -d -s tt -x "$TT_COLS" -y "$TT_ROWS" -e "LANG=$TT_LANG" -e "LC_ALL=" "sh -c $(printf '%q' "$wrapper")"
}

tt_keys() { tt_tmux send-keys -t "$TT_TARGET" "$@"; }
tt_bell() { tt_tmux display-message -p -t "$TT_TARGET" '#{window_bell_flag}'; }
tt_text() { tt_tmux send-keys -t "$TT_TARGET" -l -- "$1"; }
tt_hex() { tt_tmux send-keys -t "$TT_TARGET" -H "$@"; }
tt_screen() { tt_tmux capture-pane -p -t "$TT_TARGET"; }
tt_screen_e() { tt_tmux capture-pane -p -e -t "$TT_TARGET"; }
tt_row() { tt_screen | sed -n "$(($1 + 1))p"; }
tt_style() {
  tt_screen_e | LC_ALL=C awk -v row="$1" -v col="$2" '
    function sgr(params,   n, p, k, v) {
      n = split(params, p, ";")
      if (n == 0) { n = 1; p[1] = 0 }
      for (k = 1; k <= n; k++) {
        v = p[k] + 0
        if (v == 0) { fg = 39; bg = 49; other = "" }
        else if (v == 38 || v == 48) { x = v ";5;" p[k + 2]; if (v == 38) fg = x; else bg = x; k += 2 }
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97) || v == 39) fg = v
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107) || v == 49) bg = v
        else other = other " " v
      }
    }
    BEGIN { fg = 39; bg = 49; other = "" }
    NR - 1 <= row {
      line = $0; c = 0; i = 1; n = length(line)
      while (i <= n) {
        ch = substr(line, i, 1)
        if (ch == "\033") {
          j = i + 2
          while (j <= n && substr(line, j, 1) !~ /[A-Za-z]/) j++
          if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
          i = j + 1
          continue
        }
        if (ch == "\016" || ch == "\017" || (ch >= "\200" && ch < "\300")) { i++; continue }
        if (NR - 1 == row && c == col) { print fg " " bg other; exit }
        c++; i++
      }
    }'
}

tt_cursor() { tt_tmux display-message -p -t "$TT_TARGET" '#{cursor_x},#{cursor_y}'; }
tt_resize() { tt_tmux resize-window -t tt -x "$1" -y "$2"; }
tt_stty() { stty -a <"$(tt_tmux display-message -p -t "$TT_TARGET" '#{pane_tty}')"; }

# Shows what the sanitizers reported, if anything; fails if they did.
tt_reports() {
  [ -n "$TT_REPORTS" ] && [ -n "$(ls -A "$TT_REPORTS" 2>/dev/null)" ] || return 0
  echo "FAIL the sanitizers reported:"
  cat "$TT_REPORTS"/*
  return 1
}

# Ends the script as failed: what was waited for, then the screen.
tt_wait_failed() {
  {
    echo "FAIL ${TT_CHECK:+$TT_CHECK: }$1; the screen:"
    tt_screen 2>/dev/null | awk '{ line[NR] = $0 } NF { last = NR } END { for (i = 1; i <= last; i++) print "  | " line[i] }'
    tt_show_notes
    tt_reports
  } >&2
  [ -n "$TT_REPORTS" ] && rm -rf "$TT_REPORTS"
  TT_FAILED=$((TT_FAILED + 1))
  [ "$BASHPID" = "$TT_MAIN" ] && exit 1
  kill -USR1 "$TT_MAIN"
  exit 1
}

tt_wait() {
  local text=$1 seconds=${2:-10} i=0
  while ! tt_screen 2>/dev/null | grep -qF -- "$text"; do
    i=$((i + 1))
    if [ "$i" -ge $((seconds * 20)) ] || ! tt_tmux has-session -t tt 2>/dev/null; then
      tt_wait_failed "waited $seconds s for \"$text\" on the screen"
    fi
    sleep 0.05
  done
}

tt_wait_cursor() {
  local seconds=${2:-5} i=0
  while [ "$(tt_cursor)" != "$1" ]; do
    i=$((i + 1))
    [ "$i" -ge $((seconds * 20)) ] && tt_wait_failed "waited $seconds s for the cursor at $1; it is at $(tt_cursor)"
    sleep 0.05
  done
}

tt_has() { tt_screen | grep -qF -- "$1"; }

# The stty -a that the pane prints when CMD has ended.
tt_exited_cooked() {
  local s m
  s=$(tt_screen)
  for m in icanon echo isig icrnl; do grep -qE "(^| )$m( |\$)" <<<"$s" || return 1; done
}

tt_wait_gone() {
  local text=$1 seconds=${2:-10} i=0
  while tt_screen | grep -qF -- "$text"; do
    i=$((i + 1))
    [ "$i" -ge $((seconds * 20)) ] && tt_wait_failed "waited $seconds s for \"$text\" to leave the screen"
    sleep 0.05
  done
}

# A number, so that "[exit $?]" typed at a shell is not taken for it.
tt_exit_code() {
  local seconds=${1:-10} i=0 code
  tt_wait "[exit " "$seconds"
  while code=$(tt_screen 2>/dev/null | sed -n 's/.*\[exit \([0-9][0-9]*\)\].*/\1/p' | tail -1); [ -z "$code" ]; do
    i=$((i + 1))
    [ "$i" -ge $((seconds * 20)) ] && tt_wait_failed "waited $seconds s for \"[exit N]\" on the screen"
    sleep 0.05
  done
  printf '%s\n' "$code"
}

tt_check() {
  local name=$1
  shift
  TT_CHECK=$name
  if "$@"; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    tt_show_notes
    TT_FAILED=$((TT_FAILED + 1))
  fi
  TT_CHECK=""
}

# What the script's tt_notes says, if it has one.
tt_show_notes() {
  declare -F tt_notes >/dev/null || return 0
  tt_notes 2>&1 | sed 's/^/  : /'
}

tt_done() {
  tt_cleanup
  tt_reports || TT_FAILED=$((TT_FAILED + 1))
  [ -n "$TT_REPORTS" ] && rm -rf "$TT_REPORTS"
  if [ "$TT_FAILED" -ne 0 ]; then
    echo "$TT_FAILED check(s) failed"
    exit 1
  fi
  exit 0
}

tt_editor_in() {
  cp "$NUCLEOPAD_BUILD/nucleopad" "$1/nucleopad" && printf '%s\n' "$1/nucleopad"
}

tt_quiet_editor_in() {
  printf '#!/bin/sh\necho "PLAYMODL: no sound device" >&2\nexit 1\n' >"$1/PLAYMODL" &&
    chmod +x "$1/PLAYMODL" && tt_editor_in "$1"
}

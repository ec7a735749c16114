#!/usr/bin/env bash
# A speech program that never ends (a hung sound server): the editor ends it
# and everything it started after the limit (10 s; shortened here through
# NUCLEOPAD_CHILD_LIMIT_MS but for one run at full length), reaps it and goes
# on with the keys typed meanwhile; ended by a signal or a crash while one
# hangs, the editor leaves no process behind.
set -u
. "$(dirname "$0")/lib.sh"
# The editor notes every signal that reaches it, and who sent it, in a file
# of the run's (in a build with AddressSanitizer the notes' library comes
# before its runtime, which is told to let it).
faults="$NUCLEOPAD_BUILD/tests/terminal/libnucleopad_faults.so"
[ -f "$faults" ] || { echo "no $faults (build the nucleopad_faults target)"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
pids="$scratch/pids"
cd "$scratch"

# Stand-ins that hang when asked to speak, each noting its own number and
# its sleeper's: one that SIGTERM ends, one that ignores it (the sleeper too).
# Asked at start-up to get ready (--prepare), they end at once, as PLAYMODL does.
stand_in() {
  mkdir -p "$scratch/$1"
  printf '#!/bin/sh\n[ "$*" = --prepare ] && exit 0\n%s\necho $$ >>"$HUNG_PIDS"\nsleep 100000 &\necho $! >>"$HUNG_PIDS"\nwait\n' "$2" >"$scratch/$1/PLAYMODL"
  chmod +x "$scratch/$1/PLAYMODL"
}
stand_in sleeper ''
stand_in stubborn 'trap "" TERM'

# Starts the editor beside a stand-in, speech on, four bases a line.
run=""
start() {
  local name=$1 limit=$2
  run=$name
  : >"$pids"
  mkdir -p "$scratch/work.$name"
  tt_start sh -c "cd '$scratch/work.$name' && echo \$\$ >'$scratch/pid' && exec env HUNG_PIDS='$pids' NUCLEOPAD_CHILD_LIMIT_MS='$limit' PATH='$TT_SYSTEM_PATH' LD_PRELOAD='$faults' NUCLEOPAD_SIGNAL_LOG='$scratch/signals.$name' '$(tt_editor_in "$scratch/$name")'"
  tt_wait "Toggle  Speak  ==>"
  tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
}
editor_pid() { cat "$scratch/pid"; }

# What a failure shows besides the screen: whether the editor still runs and
# the exit code its pane shows if not, the signals that reached it and who
# sent them, the emergency files, and the stand-in's processes.
tt_notes() {
  local editor state code f p
  editor=$(editor_pid 2>/dev/null)
  state=$(awk '{print $3}' "/proc/$editor/stat" 2>/dev/null)
  code=$(tt_screen 2>/dev/null | sed -n 's/.*\[exit \([0-9][0-9]*\)\].*/\1/p' | tail -1)
  if [ -n "$state" ] && [ "$state" != Z ]; then
    echo "the editor ($run, pid $editor) runs (state $state)"
  else
    echo "the editor ($run, pid $editor) has ended, exit code ${code:-not shown}"
  fi
  echo "the signals that reached it (but SIGCHLD):"
  grep -v "(CHLD)" "$scratch/signals.$run" 2>/dev/null | sed 's/^/  /' | grep . || echo "  none"
  for f in "$scratch/work.$run"/nucleopad.save*; do
    [ -e "$f" ] || continue
    echo "emergency file $f:"
    od -c "$f" | sed 's/^/  /'
  done
  for p in $(cat "$pids" 2>/dev/null); do
    echo "stand-in process $p: $(ps -o stat=,args= -p "$p" 2>/dev/null || echo gone)"
  done
}
# Every process a stand-in started has ended (gone, or a zombie its adopter
# reaps), and the editor has no child left, running or unreaped.
none_left() {
  local p state
  for p in $(cat "$pids"); do
    state=$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)
    [ -z "$state" ] || [ "$state" = Z ] || { echo "  process $p is still there ($state)"; return 1; }
  done
  [ -s "$pids" ] || { echo "  the stand-in never ran"; return 1; }
  [ -z "$(ps -o pid= --ppid "$1" 2>/dev/null)" ] || { echo "  the editor has children: $(ps -o pid=,stat=,args= --ppid "$1")"; return 1; }
}
# Waits until the stand-in has started n processes (n/2 runs).
started() { local i; for i in $(seq 200); do [ "$(wc -l <"$pids")" -ge "$1" ] && return 0; sleep 0.05; done; return 1; }
now_ms() { date +%s%3N; }

# One that ignores SIGTERM, with the limit at 1 s: each base is ended after
# 1 s and 500 ms more, and the two bases typed while the first hung are
# taken in their turn.
start stubborn 1000
begin=$(now_ms)
tt_text A
started 2
tt_text CG
tt_check "stubborn: the editor goes on after the limit" tt_wait "│AC  │" 5
first=$(( $(now_ms) - begin ))
tt_check "  not before the limit and the grace, nor long after ($first ms)" eval '[ "$first" -ge 1500 ] && [ "$first" -lt 4000 ]'
tt_check "  the keys typed meanwhile are kept" tt_wait_cursor "11,3" 10
tt_check "  each base shown in turn" eval 'tt_row 3 | grep -qF "║ACG "'
sleep 0.2
tt_check "  the stand-in and its sleeper ended, the editor without children" none_left "$(editor_pid)"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "  and the editor still ends normally" eval '[ "$(tt_exit_code)" = 0 ]'

# At full length once: 10 s.
start sleeper ""
begin=$(now_ms)
tt_text A
tt_check "full limit: the editor goes on" tt_wait_cursor "9,3" 15
took=$(( $(now_ms) - begin ))
tt_check "  after 10 s ($took ms)" [ "$took" -ge 10000 ]
tt_check "  and not much more" [ "$took" -lt 13000 ]
tt_check "  the stand-in and its sleeper ended" none_left "$(editor_pid)"

# SIGTERM while the next base's speech hangs: the emergency save, exit 1,
# and the hung program ended with its sleeper.
: >"$pids"
tt_text C
started 2
editor=$(editor_pid)
kill -TERM "$editor"
tt_check "SIGTERM while it hangs: exit code 1" eval '[ "$(tt_exit_code)" = 1 ]'
# The base being spoken is in its cell already; the last cell saved is EndPos's.
tt_check "  the sequence saved" cmp -s "$scratch/work.sleeper/nucleopad.save" <(printf '>nucleopad.save\r\n    1 AC')
tt_check "  no process left behind" none_left "$editor"

# A crash while one that ignores SIGTERM hangs: its whole group is killed.
start stubborn ""
tt_text G
started 2
editor=$(editor_pid)
kill -SEGV "$editor"
tt_check "a crash while it hangs: the editor ends by the signal" eval '[ "$(tt_exit_code)" = 139 ]'
sleep 0.2
tt_check "  no process left behind" none_left "$editor"
tt_done

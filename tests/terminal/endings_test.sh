#!/usr/bin/env bash
# Every way the editor is ended from outside, as one table: each signal whose
# default would end it, at the command loop, at the save's prompt and in the
# middle of a save; a second signal in the middle of the emergency save; real
# faults (the editor made to crash by a preloaded library) and crash signals
# sent from outside; the terminal closed for real, also in the middle of the
# emergency save after a SIGTERM. Each time the typed
# sequence is in a file, the terminal's modes are back, no temporary file is
# left, and the exit code is the documented one: 1, or the crash signal's.
set -u
. "$(dirname "$0")/lib.sh"
faults="$NUCLEOPAD_BUILD/tests/terminal/libnucleopad_faults.so"
[ -f "$faults" ] || { echo "no $faults (build the nucleopad_faults target)"; exit 1; }
# In a build with AddressSanitizer the faults library comes before its
# runtime, and the editor's own crash handling is under test, not the
# sanitizer's: it is told to leave both be (nothing changes in a plain build).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0:allow_user_segv_handler=1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
mkdir "$scratch/bin" "$scratch/home"
editor=$(tt_quiet_editor_in "$scratch/bin")
hold="$scratch/hold"
row=0

# Starts the editor in a folder of its own ($work) with the environment
# given, speech off and four bases a line, and types ACGTAC.
start() {
  row=$((row + 1))
  work="$scratch/row$row"
  mkdir "$work"
  rm -f "$hold"
  tt_start sh -c "ulimit -c 0; cd '$work' && echo \$\$ >'$scratch/pid' && exec env HOME='$scratch/home' LD_PRELOAD='$faults' $* '$editor'"
  tt_wait "Toggle  Speak  ==>" || return 1
  tt_text Q; tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O" || return 1
  tt_text ACGTAC
  tt_wait_cursor "10,4"
}
editor_pid() { cat "$scratch/pid"; }
# Waits for the held fsync, sends the signals, lets the save go on.
during_hold() {
  local i
  for i in $(seq 200); do [ -e "$hold" ] && break; sleep 0.05; done
  [ -e "$hold" ] || { echo "  the save was never held"; return 1; }
  for sig in "$@"; do kill -"$sig" "$(editor_pid)"; sleep 0.05; done
  rm -f "$hold"
}

# What is left in the folder: exactly the named file, holding the sequence
# in SelfForm under that name.
holds_sequence() {
  local file=$1 left
  left=$(ls -A "$work")
  [ "$left" = "$file" ] || { echo "  left in the folder: $(echo $left)"; return 1; }
  cmp -s "$work/$file" <(printf '>%s\r\n    1 ACGT\r\n    5 AC ' "$file") || { echo "  $file:"; od -c "$work/$file" | head; return 1; }
}
code_is() {
  local code
  code=$(tt_exit_code)
  [ "$code" = "$1" ] || { echo "  exit code $code, not $1"; return 1; }
}
# The file named on standard error, the terminal's modes and screen given back.
given_back() {
  tt_has "the unsaved sequence was written to $1" || { echo "  no report of $1"; return 1; }
  tt_exited_cooked || { echo "  the terminal was left raw"; return 1; }
  ! tt_has "HotKey : Alt-O" || { echo "  still on the editor's screen"; return 1; }
}
check_row() {
  local name=$1 code=$2 file=$3
  tt_check "$name: exit code $code" code_is "$code"
  tt_check "$name: the sequence in $file, nothing else left" holds_sequence "$file"
  [ "$file" = seq.txt ] || tt_check "$name: the terminal given back, the file named" given_back "$file"
  [ "$file" != seq.txt ] || tt_check "$name: the terminal given back" tt_exited_cooked
}

# Every signal whose default ends a process, but SIGPIPE and SIGXFSZ, which
# only a failing write brings and which are answered where the editor writes.
ending=(HUP INT QUIT TERM USR1 USR2 ALRM PWR VTALRM PROF XCPU STKFLT IO RTMIN RTMIN+1 RTMAX)

for sig in "${ending[@]}"; do
  start
  kill -"$sig" "$(editor_pid)"
  check_row "SIG$sig at the command loop" 1 nucleopad.save

  start
  tt_keys M-s; tt_wait "Input FileName"
  kill -"$sig" "$(editor_pid)"
  check_row "SIG$sig at the save's prompt" 1 nucleopad.save
done

# In the middle of a save: it is finished, and then the editor ends with
# nothing more to save.
for sig in TERM HUP USR1; do
  start NUCLEOPAD_HOLD="$hold"
  tt_keys M-s; tt_wait "Input FileName"; tt_text seq.txt; tt_keys Enter
  tt_check "SIG$sig in the middle of a save: held there" during_hold "$sig"
  check_row "SIG$sig in the middle of a save" 1 seq.txt
done

# A second signal in the middle of the emergency save is only noted.
for pair in "TERM HUP" "TERM TERM" "HUP INT" "INT QUIT USR2"; do
  start NUCLEOPAD_HOLD="$hold"
  first=${pair%% *}
  kill -"$first" "$(editor_pid)"
  tt_check "$pair in the emergency save: held there" during_hold ${pair#* }
  check_row "$pair in the emergency save" 1 nucleopad.save
done

# A crash: the handler saves, gives the terminal back and lets the signal
# end the editor (the shell reports 128 + the signal's number).
for fault in segv:SEGV bus:BUS ill:ILL fpe:FPE abrt:ABRT trap:TRAP; do
  start NUCLEOPAD_FAULT="${fault%%:*}"
  tt_hex 1c
  check_row "a real ${fault#*:} fault" $((128 + $(kill -l "${fault#*:}"))) nucleopad.save
done
for sig in SEGV SYS; do
  start
  kill -"$sig" "$(editor_pid)"
  check_row "SIG$sig from outside" $((128 + $(kill -l "$sig"))) nucleopad.save
done
# A crash with the current folder gone: the home folder.
start NUCLEOPAD_FAULT=segv
rmdir "$work"
tt_hex 1c
tt_check "a crash with the current folder gone: exit code 139" code_is 139
tt_check "  saved in the home folder" cmp -s "$scratch/home/nucleopad.save" \
  <(printf '>%s\r\n    1 ACGT\r\n    5 AC ' "$scratch/home/nucleopad.save")
tt_check "  and named" eval 'tt_screen | tr -d "\n" | grep -qF "written to $scratch/home/nucleopad.save"'
rm -f "$scratch/home/nucleopad.save"

# The terminal closed for real: the save, then exit 1 without a word to it;
# and closed while the emergency save after a SIGTERM is held (a login
# ending: SIGTERM to everything, then the hangup), which it survives.
start_with_code() {
  row=$((row + 1))
  work="$scratch/row$row"
  mkdir "$work"
  rm -f "$hold" "$scratch/code"
  # The shell outlives the hangup to tell the exit code; the editor is
  # started with SIGHUP's default again, as it would be from a login.
  tt_start sh -c "trap '' HUP; cd '$work' && env HOME='$scratch/home' LD_PRELOAD='$faults' $* perl -e '\$SIG{HUP} = \"DEFAULT\"; exec @ARGV' '$editor' & echo \$! >'$scratch/pid'; wait \$!; echo \$? >'$scratch/code'"
  tt_wait "Toggle  Speak  ==>"
  tt_text Q; tt_keys Enter Enter Enter Enter
  tt_wait "HotKey : Alt-O"
  tt_text ACGTAC
  tt_wait_cursor "10,4"
}
code_file_is() {
  local i
  for i in $(seq 200); do [ -s "$scratch/code" ] && break; sleep 0.05; done
  [ "$(cat "$scratch/code" 2>/dev/null)" = "$1" ] || { echo "  exit code $(cat "$scratch/code" 2>/dev/null), not $1"; return 1; }
}
start_with_code
tt_cleanup
tt_check "the terminal closed: exit code 1" code_file_is 1
tt_check "the terminal closed: the sequence saved" holds_sequence nucleopad.save

start_with_code NUCLEOPAD_HOLD="$hold"
kill -TERM "$(editor_pid)"
for i in $(seq 200); do [ -e "$hold" ] && break; sleep 0.05; done
tt_cleanup
sleep 0.2
rm -f "$hold"
tt_check "SIGTERM, then the terminal closed during the save: exit code 1" code_file_is 1
tt_check "SIGTERM, then the terminal closed during the save: the sequence saved" holds_sequence nucleopad.save
tt_done

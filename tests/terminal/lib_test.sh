#!/usr/bin/env bash
# The library the real-terminal tests use, tried on small scripts of its
# own: a wait that runs out ends the script as failed and says what it
# waited for, wherever the wait stands; waits that are met let it go on;
# however a script ends, its tmux servers leave no socket behind.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
trap 'tt_cleanup; rm -rf "$work"' EXIT

# Runs a script made of lib.sh and the lines given; its output in $work/out,
# its exit code in $work/code.
script_run() {
  { printf '. %q\n' "$here/lib.sh"; printf 'echo "$TT_SOCKETS" >%q\n' "$work/sockets"; printf '%s\n' "$@"; } >"$work/script.sh"
  bash "$work/script.sh" >"$work/out" 2>&1
  echo $? >"$work/code"
}
# The last script failed, said so, named what it waited for, and stopped there.
failed_naming() {
  [ "$(cat "$work/code")" != 0 ] || { echo "  it exited with 0"; cat "$work/out"; return 1; }
  grep -qF -- "$1" "$work/out" || { echo "  no \"$1\" in its output:"; cat "$work/out"; return 1; }
  ! grep -q "went on" "$work/out" || { echo "  it went on after the wait"; return 1; }
}

started='tt_start sh -c "echo ready; exec sleep 60"; tt_wait ready'

script_run "$started" 'tt_wait "never shown" 1' 'echo went on' 'tt_done'
tt_check "a wait that runs out fails the script" failed_naming 'waited 1 s for "never shown" on the screen'
tt_check "  and shows the screen" grep -qF '  | ready' "$work/out"

script_run "$started" 'code=$(tt_exit_code 1)' 'echo went on' 'tt_done'
tt_check "a wait inside \$(...) fails the script" failed_naming 'waited 1 s for "[exit " on the screen'

script_run "$started" 'tt_check "the thing appears" tt_wait thing 1' 'echo went on' 'tt_done'
tt_check "a wait inside a check fails the script, naming the check" \
  failed_naming 'FAIL the thing appears: waited 1 s for "thing"'

script_run "$started" 'tt_wait_gone ready 1' 'echo went on' 'tt_done'
tt_check "a wait for text to leave fails the script" failed_naming 'waited 1 s for "ready" to leave the screen'

script_run "$started" 'tt_wait_cursor 40,20 1' 'echo went on' 'tt_done'
tt_check "a wait for the cursor fails the script" failed_naming 'waited 1 s for the cursor at 40,20'

script_run 'tt_start sh -c "echo ready; exit 3"' 'tt_wait ready' '[ "$(tt_exit_code)" = 3 ] && echo code 3' \
  'tt_check "a check" true' 'tt_done'
met() { [ "$(cat "$work/code")" = 0 ] && grep -qx "code 3" "$work/out" && grep -qx "ok   a check" "$work/out"; }
tt_check "waits that are met let the script go on to pass" met
no_socket_left() {
  local sockets
  sockets=$(cat "$work/sockets")
  [ -n "$sockets" ] && [ ! -e "$sockets" ] || { echo "  left: $(find "$sockets" 2>&1)"; return 1; }
}
tt_check "  and leaves no tmux socket" no_socket_left
script_run "$started" 'tt_start sh -c "exec sleep 60"' 'tt_wait "never shown" 1'
tt_check "a script that fails leaves none either" no_socket_left
tt_done

#!/usr/bin/env bash
# Bases typed in the editor, in a real terminal, spoken by the real PLAYMODL
# into a PulseAudio server of the test's own with a null sink: what reaches
# the sink's monitor is sound, once per base; a key that ticks reaches it as
# about 25 ms of 500 Hz, and rings no terminal bell. Skips (77) only when no
# server can start here.
set -u
. "$(dirname "$0")/lib.sh"
editor="$NUCLEOPAD_BUILD/nucleopad"
root=$(mktemp -d)
server_pid=""
recorder_pid=""
cleanup() {
  [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
  tt_stop_speech "$root/runtime"
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  tt_cleanup
  rm -rf "$root"
}
trap cleanup EXIT
cd "$root"  # an emergency save, should a run be cut short, lands here

rate=22050
mkdir -m 700 "$root/home" "$root/runtime" "$root/pulse"
echo "autospawn = no" >"$root/client.conf"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" PULSE_RUNTIME_PATH="$root/pulse" \
  PULSE_STATE_PATH="$root/pulse" PULSE_CLIENTCONFIG="$root/client.conf" DBUS_SESSION_BUS_ADDRESS=disabled:
unset PULSE_SERVER PULSE_SINK DISPLAY PLAYMODL_WAV
pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=60 --log-target=stderr \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$root/native" \
  --load="module-null-sink norewinds=1 format=s16le channels=1 rate=$rate sink_name=nucleopad_test" \
  2>"$root/server.log" &
server_pid=$!
for _ in $(seq 200); do [ -S "$root/native" ] && break; kill -0 "$server_pid" 2>/dev/null || break; sleep 0.05; done
if [ ! -S "$root/native" ]; then
  echo "no PulseAudio server can start here:"; cat "$root/server.log"
  exit 77
fi
export PULSE_SERVER="unix:$root/native"

parec --device=nucleopad_test.monitor --format=s16le --channels=1 --rate=$rate --raw >"$root/heard.raw" &
recorder_pid=$!
sleep 0.5

tt_start env PATH="$NUCLEOPAD_BUILD:$TT_SYSTEM_PATH" HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  PULSE_SERVER="$PULSE_SERVER" PULSE_CLIENTCONFIG="$PULSE_CLIENTCONFIG" "$editor"
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
bases="ACGT"
for ((i = 0; i < ${#bases}; i++)); do
  tt_text "${bases:$i:1}"
  sleep 0.8
done
sleep 0.3
kill "$recorder_pid"; wait "$recorder_pid" 2>/dev/null; recorder_pid=""

# Two keys that tick, heard apart from the speech.
parec --device=nucleopad_test.monitor --format=s16le --channels=1 --rate=$rate --raw >"$root/ticks.raw" &
recorder_pid=$!
sleep 0.5
tt_keys Tab; sleep 0.4; tt_keys F1; sleep 0.4
kill "$recorder_pid"; wait "$recorder_pid" 2>/dev/null; recorder_pid=""
tt_check "a tick rings no terminal bell where there is a sound device" eval '[ "$(tt_bell)" = 0 ]'

tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "the editor ends with 0" eval '[ "$(tt_exit_code)" = 0 ]'

"$NUCLEOPAD_BUILD/tests/terminal/soundbursts" "$root/heard.raw" "$rate" 150 >"$root/bursts"
cat "$root/bursts"
tt_check "one burst of sound per base" eval '[ "$(wc -l <"$root/bursts")" = "${#bases}" ]'
tt_check "each as long as a spoken letter" eval 'awk "\$2 < 80 || \$2 > 700 {bad = 1} END {exit bad}" "$root/bursts"'
"$NUCLEOPAD_BUILD/tests/terminal/soundbursts" "$root/ticks.raw" "$rate" 50 >"$root/tick-bursts"
cat "$root/tick-bursts"
tt_check "one tone per tick" eval '[ "$(wc -l <"$root/tick-bursts")" = 2 ]'
tt_check "each about 25 ms of 500 Hz" \
  eval 'awk "\$2 < 18 || \$2 > 40 || \$3 < 450 || \$3 > 550 {bad = 1} END {exit bad}" "$root/tick-bursts"'

# A saved sequence read back in groups of one: each group its position and
# its base, run together, then the pause between groups.
printf '>acgt\r\n    1 A\r\n    2 C\r\n    3 G\r\n    4 T\r\n    5  \r\n' >"$root/acgt.txt"
parec --device=nucleopad_test.monitor --format=s16le --channels=1 --rate=$rate --raw >"$root/read.raw" &
recorder_pid=$!
sleep 0.5
tt_start env PATH="$NUCLEOPAD_BUILD:$TT_SYSTEM_PATH" HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  PULSE_SERVER="$PULSE_SERVER" PULSE_CLIENTCONFIG="$PULSE_CLIENTCONFIG" "$editor" --read --group 1 "$root/acgt.txt"
tt_check "read back to the end with 0" eval '[ "$(tt_exit_code 20)" = 0 ]'
sleep 0.3
kill "$recorder_pid"; wait "$recorder_pid" 2>/dev/null; recorder_pid=""
"$NUCLEOPAD_BUILD/tests/terminal/soundbursts" "$root/read.raw" "$rate" 150 >"$root/read-bursts"
cat "$root/read-bursts"
tt_check "one burst of sound per group" eval '[ "$(wc -l <"$root/read-bursts")" = 4 ]'
tt_check "each a position and a base" eval 'awk "\$2 < 250 || \$2 > 1500 {bad = 1} END {exit bad}" "$root/read-bursts"'
tt_done

#!/usr/bin/env bash
# Bases typed in the editor, in a real terminal, spoken by the real PLAYMODL
# into a sound server of the test's own with a null sink (PulseAudio, or
# PipeWire with its PulseAudio server: the argument): what reaches the
# sink's monitor is sound, once per base; a key that ticks reaches it as
# about 25 ms of 500 Hz, and rings no terminal bell. Skips (77) only when no
# such server can start here.
# variants: pulseaudio pipewire
set -u
. "$(dirname "$0")/lib.sh"
editor="$NUCLEOPAD_BUILD/nucleopad"
system=${1:-pulseaudio}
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
mkdir -m 700 "$root/home" "$root/runtime" "$root/sound"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS=disabled:
unset PULSE_SERVER PULSE_SINK DISPLAY PLAYMODL_WAV
"$NUCLEOPAD_BUILD/tests/speech/soundserver" "$system" "$root/sound" >"$root/server.env" 2>"$root/server.log" &
server_pid=$!
for _ in $(seq 400); do grep -qx ready "$root/server.env" && break; kill -0 "$server_pid" 2>/dev/null || break; sleep 0.05; done
if ! grep -qx ready "$root/server.env"; then
  cat "$root/server.env" "$root/server.log"
  wait "$server_pid"; [ $? = 77 ] && exit 77
  echo "the $system server never said it was ready"; exit 1
fi
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$root/server.env")
PULSE_CLIENTCONFIG=$(sed -n 's/^PULSE_CLIENTCONFIG=//p' "$root/server.env")
sink=$(sed -n 's/^SINK=//p' "$root/server.env")
export PULSE_SERVER PULSE_CLIENTCONFIG

# The recorder in short fragments: what it holds when it is ended is lost
# (PipeWire's default fragment is 2 s).
parec --device="$sink.monitor" --format=s16le --channels=1 --rate=$rate --raw --latency-msec=10 >"$root/heard.raw" &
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
parec --device="$sink.monitor" --format=s16le --channels=1 --rate=$rate --raw --latency-msec=10 >"$root/ticks.raw" &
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
# PipeWire starts and stops a stream on its graph's cycles (2.9 ms here): a
# tone may lose two of them at its start.
shortest=18
[ "$system" = pipewire ] && shortest=12
tt_check "each about 25 ms of 500 Hz" \
  eval 'awk -v shortest=$shortest "\$2 < shortest || \$2 > 40 || \$3 < 450 || \$3 > 550 {bad = 1} END {exit bad}" "$root/tick-bursts"'

# A saved sequence read back in groups of one: each group its position and
# its base, run together, then the pause between groups.
printf '>acgt\r\n    1 A\r\n    2 C\r\n    3 G\r\n    4 T\r\n    5  \r\n' >"$root/acgt.txt"
parec --device="$sink.monitor" --format=s16le --channels=1 --rate=$rate --raw --latency-msec=10 >"$root/read.raw" &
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

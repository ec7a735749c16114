#!/usr/bin/env bash
# No test leaves a user, a mount or a speech folder behind. "note", run before
# the tests, notes the users and groups named nucleopad-*, the mounts of test
# folders (/tmp/nucleopad-*) or of a test's disks, and the speech folders of
# users without XDG_RUNTIME_DIR (/tmp/nucleopad-<uid>); "check", run after
# them, fails on each one that is new and stays. What another run, going on
# at the same time (in another build, say), has made is not a leftover of
# this one: a user or group of a test process that still runs, or anything
# that goes within a few seconds.
set -u
noted=${NUCLEOPAD_BUILD:?}/leftovers.noted

machine() {
  getent passwd | awk -F: '$1 ~ /^nucleopad-/ { print "user " $1 }'
  getent group | awk -F: '$1 ~ /^nucleopad-/ { print "group " $1 }'
  awk '$1 ~ /^nucleopad-/ || $2 ~ /^\/tmp\/nucleopad-/ { print "mount " $2 " (" $1 ")" }' /proc/self/mounts
  # The speech folder of a user without XDG_RUNTIME_DIR.
  local folder
  for folder in /tmp/nucleopad-*; do
    if [[ -d $folder && ${folder#/tmp/nucleopad-} =~ ^[0-9]+$ ]]; then echo "folder $folder"; fi
  done
}

# Those not noted before, but those of a test process still running.
new_ones() {
  local kind name rest
  comm -13 <(sort -u "$noted") <(machine | sort -u) | while read -r kind name rest; do
    if [[ $kind != mount && $name =~ ^nucleopad-test-([0-9]+)$ ]] && kill -0 "${BASH_REMATCH[1]}" 2>/dev/null; then
      continue
    fi
    echo "$kind $name${rest:+ $rest}"
  done
}

case ${1:-} in
  note)
    machine >"$noted"
    ;;
  check)
    [ -f "$noted" ] || { echo "FAIL nothing was noted before the tests (run with \"note\" first)"; exit 1; }
    for _ in $(seq 50); do
      [ -z "$(new_ones)" ] && { echo "ok   the tests left no user, mount or speech folder behind"; exit 0; }
      sleep 0.1
    done
    echo "FAIL left behind by the tests:"
    new_ones | sed 's/^/  /'
    exit 1
    ;;
  *)
    echo "usage: $0 note|check" >&2
    exit 2
    ;;
esac

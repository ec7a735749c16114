#!/usr/bin/env bash
# scripts/run, scripts/test and scripts/build in a clone whose build folder
# another user made: each says so in one line, with what to do, and stops
# before it installs or builds anything. The commands run as a user who
# cannot write the folder: "nobody" when the test runs as root, else the
# test's own user, the folder made read-only.
set -u
src=${NUCLEOPAD_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
failed=0
if [ "$(id -u)" = 0 ]; then
  as_other() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
else
  as_other() { "$@"; }
fi

# A clone of the scripts alone, and a build folder as the case makes it.
clone() {
  rm -rf "$scratch/clone" 2>/dev/null || { chmod -R u+w "$scratch/clone"; rm -rf "$scratch/clone"; }
  mkdir -p "$scratch/clone/scripts"
  cp "$src"/scripts/* "$scratch/clone/scripts/"
  chmod -R a+rX "$scratch/clone"
  case $1 in
    folder) mkdir -p "$scratch/clone/build/CMakeFiles"; chmod -R a-w "$scratch/clone/build" ;;
    inside) mkdir -p "$scratch/clone/build/CMakeFiles"; touch "$scratch/clone/build/CMakeCache.txt"
            chmod -R a+w "$scratch/clone/build"; chmod a-w "$scratch/clone/build/CMakeCache.txt" ;;
    parent) chmod a-w "$scratch/clone" ;;
  esac
}

# command, how the folder is made, the line expected on standard error (a pattern)
while IFS='|' read -r command made pattern; do
  clone "$made"
  out=$(as_other "$scratch/clone/scripts/$command" 2>"$scratch/err")
  code=$?
  name="$command, build folder $made:"
  if [ "$code" = 1 ] && [ -z "$out" ] && [ "$(wc -l <"$scratch/err")" = 1 ] && grep -qE "$pattern" "$scratch/err" &&
     [ ! -e "$scratch/clone/build/CMakeFiles/Makefile.cmake" ]; then
    echo "ok   $name one line, exit 1"
  else
    echo "FAIL $name exit $code; out: $out; err:"
    sed 's/^/  /' "$scratch/err"
    failed=1
  fi
done <<'CASES'
run|folder|^run: the build folder .*/clone/build is not writable by [^ ]+ \(it belongs to [^)]+\): remove it \(sudo rm -rf '.*/clone/build'\) or make it yours \(sudo chown -R [^ ]+: '.*/clone/build'\) and try again$
run|inside|^run: the build folder .*/clone/build is not writable by [^ ]+ \(.*/clone/build/CMakeCache.txt belongs to [^)]+\): remove it
run|parent|^run: cannot make the build folder .*/clone/build: .*/clone is not writable by
test|folder|^test: the build folder .*/clone/build is not writable by
build|folder|^build: the build folder .*/clone/build is not writable by
CASES
exit "$failed"

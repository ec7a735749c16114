#!/usr/bin/env bash
# cmake --install from a fresh build that made only the editor and PLAYMODL,
# as ./scripts/run builds them: both programs, the speech server, the manual
# pages, the documents, the changelog and the copyright are installed, and
# the programs and pages work from there.
set -u
src=$NUCLEOPAD_SOURCE
if grep -q '^NUCLEOPAD_SANITIZE:BOOL=ON' "$NUCLEOPAD_BUILD/CMakeCache.txt"; then
  echo "skipped: the plain build's test covers it"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
check() {
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failed=1; fi
}
step() {
  "$@" >>"$scratch/log" 2>&1 && return 0
  echo "FAIL $*:"
  tail -20 "$scratch/log"
  exit 1
}

step cmake -S "$src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
step cmake --build "$scratch/build" -j4 --target nucleopad PLAYMODL
step cmake --install "$scratch/build" --prefix "$scratch/prefix"

expected="bin/PLAYMODL
bin/nucleopad
libexec/nucleopad/playmodl-speech
share/doc/nucleopad/README.md
share/doc/nucleopad/behaviour.md
share/doc/nucleopad/changelog.gz
share/doc/nucleopad/copyright
share/man/man1/PLAYMODL.1.gz
share/man/man1/nucleopad.1.gz"
check "everything is installed" eval '[ "$(cd "$scratch/prefix" && find . -type f | sed "s|^\./||" | LC_ALL=C sort)" = "$expected" ]'
check "the installed editor runs" eval '"$scratch/prefix/bin/nucleopad" --version | grep -q "^nucleopad "'
check "the installed PLAYMODL runs" eval '"$scratch/prefix/bin/PLAYMODL" --version | grep -q "^PLAYMODL "'
for page in nucleopad PLAYMODL; do
  check "man finds the installed $page(1)" \
    eval '[ "$(MANPATH="$scratch/prefix/share/man" man -w "$page")" = "$scratch/prefix/share/man/man1/$page.1.gz" ]'
done
exit "$failed"

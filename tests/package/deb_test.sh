#!/usr/bin/env bash
# The Debian package made from the build with cpack -G DEB, unpacked with
# dpkg-deb -x into a scratch folder: its files, its control fields and
# dependencies, what lintian says of it (no error), the unpacked manual
# pages rendered, the unpacked PLAYMODL
# writing a sound, and the unpacked editor started in tmux to its first
# screen and on to the standing windows.
set -u
. "$NUCLEOPAD_SOURCE/tests/terminal/lib.sh"
build=$NUCLEOPAD_BUILD
if grep -q '^NUCLEOPAD_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "skipped: a sanitized build is not packaged"
  exit 77
fi
for tool in cpack dpkg-deb dpkg-shlibdeps man lintian; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is missing (./scripts/setup installs it)"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1; then
  echo "FAIL cpack -G DEB:"
  cat cpack.log
  exit 1
fi
deb="$scratch/out/nucleopad_${version}_${arch}.deb"
tt_check "cpack makes nucleopad_${version}_${arch}.deb" test -f "$deb"

# Exactly the two programs (and PLAYMODL's speech program), the two manual
# pages, the two documents, the changelog and the copyright.
expected_files="./usr/
./usr/bin/
./usr/bin/PLAYMODL
./usr/bin/nucleopad
./usr/libexec/
./usr/libexec/nucleopad/
./usr/libexec/nucleopad/playmodl-speech
./usr/share/
./usr/share/doc/
./usr/share/doc/nucleopad/
./usr/share/doc/nucleopad/README.md
./usr/share/doc/nucleopad/behaviour.md
./usr/share/doc/nucleopad/changelog.gz
./usr/share/doc/nucleopad/copyright
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/PLAYMODL.1.gz
./usr/share/man/man1/nucleopad.1.gz"
tt_check "the package holds the programs, the manual pages and the documents" \
  eval '[ "$(dpkg-deb -c "$deb" | awk "{print \$6}" | sort)" = "$expected_files" ]'
field() { dpkg-deb -f "$deb" "$1"; }

# lintian finds no error (its exit code says so); its errors and warnings are shown.
# lintian keeps a file in TMPDIR that it does not remove: the scratch folder's.
TMPDIR="$scratch" lintian --fail-on error --no-tag-display-limit "$deb" >lintian.log 2>&1
lintian_status=$?
lintian_clean() {
  grep -E '^[EW]: ' lintian.log | sed 's/^/  /'
  [ "$lintian_status" = 0 ] || { echo "  lintian exited with $lintian_status"; grep -vE '^[EWIPXN]: ' lintian.log | sed 's/^/  /'; return 1; }
}
tt_check "lintian finds no error in the package" lintian_clean
tt_check "its Maintainer is a name and an address" eval 'field Maintainer | grep -qxE "[^<>]+ <[^@<> ]+@[^@<> ]+>"'
tt_check "its name, version and architecture" \
  eval '[ "$(field Package)" = nucleopad ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = "$arch" ]'

# The Depends line: the packages alone, without their versions.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort)
for package in libncursesw6 libtinfo6 libespeak-ng1 espeak-ng-data libpcaudio0 libc6; do
  tt_check "it depends on $package" grep -qx "$package" <<<"$depends"
done
# edlib is linked into the editor.
tt_check "it does not depend on libedlib1" eval '! grep -qx libedlib1 <<<"$depends"'
# Every name in it is a package this machine has, as the build needed them all.
installed() {
  local p
  for p in $depends; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || return 1; done
}
tt_check "every dependency is a real package, installed here" installed

dpkg-deb -x "$deb" root
bin="$scratch/root/usr/bin"
tt_check "the unpacked programs run" \
  eval '[ "$("$bin/nucleopad" --version)" = "nucleopad $version" ]'
refuses() {
  local out code
  out=$("$bin/PLAYMODL" /V0 2>&1)
  code=$?
  [ "$code" = 2 ] && [[ $out == "PLAYMODL: "* ]]
}
tt_check "the unpacked PLAYMODL refuses wrong switches" refuses
tt_check "the unpacked PLAYMODL writes a sound" \
  eval 'PLAYMODL_WAV="$scratch/a.wav" "$bin/PLAYMODL" /V100 /R25 /S A && [ "$(head -c 4 "$scratch/a.wav")" = RIFF ]'
for page in nucleopad PLAYMODL; do
  tt_check "man finds the unpacked $page(1)" \
    eval '[ "$(MANPATH="$scratch/root/usr/share/man" man -w "$page")" = "$scratch/root/usr/share/man/man1/$page.1.gz" ]'
  tt_check "and renders it without a warning" \
    eval '[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$scratch/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)" ]'
done

# The unpacked editor in a terminal, with nothing of the build on PATH.
# Speech is answered off, so no PLAYMODL is looked for.
tt_start env PATH=/usr/bin:/bin "$bin/nucleopad"
tt_check "the unpacked editor shows its first screen" tt_wait "Toggle  Speak  ==>"
tt_check "with the logo and the options" eval 'tt_has "Default Speak  =   Y" && tt_has "═══"'
tt_text Q
tt_keys Enter Enter Enter Enter
tt_check "and then the standing windows" tt_wait "HotKey : Alt-O"
tt_text ACGT
tt_check "it takes bases" tt_wait "║ACGT║"
tt_keys Escape
tt_wait "Input FileName"
tt_keys Enter
tt_check "and ends with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "giving the terminal back" tt_exited_cooked
tt_done

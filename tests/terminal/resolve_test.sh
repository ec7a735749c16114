#!/usr/bin/env bash
# Settling two typings with --resolve in a real terminal, through a stand-in
# PLAYMODL beside the editor: three differences heard and answered, and
# RESULT written in the first typing's form, byte for byte; q writes
# nothing; a RESULT that exists is refused before anything is asked.
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/saying.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
mkdir speaks
log="$scratch/said"
saying_stand_in speaks "$log" 0.05
editor=$(tt_editor_in "$scratch/speaks")
printf '>sample 7 from the gel\nACGTTGCAAC\nGTACGG\n' >first.fa
printf 'ACTTGGCAACGTACGC\n' >second.txt   # 3 3 G -, 6 5 - G, 16 16 G C

prompts() { tt_screen | grep -c '^the source holds:'; }
wait_prompts() {
  local i=0
  while [ "$(prompts)" -lt "$1" ]; do i=$((i + 1)); [ $i -gt 200 ] && return 1; sleep 0.05; done
}

# Each difference heard, then what the source holds typed and spoken back:
# the first typing's G, nothing, and a T that neither typing has.
tt_start sh -c "PATH='$TT_SYSTEM_PATH' '$editor' --resolve --speed 200 first.fa second.txt result.fa 2>'$scratch/err'"
tt_check "the first difference asked for" wait_prompts 1
tt_text G; tt_keys Enter
tt_check "the second" wait_prompts 2
tt_keys Enter
tt_check "the third" wait_prompts 3
tt_text t; tt_keys Enter
code=$(tt_exit_code 20)
tt_check "written: exit 0" [ "$code" = 0 ]
printf '>sample 7 from the gel\nACGTTGCAAC\nGTACGt\n' >expected.fa
tt_check "RESULT in the first's form with the answers in place, byte for byte" cmp result.fa expected.fa
tt_check "each difference heard, each answer spoken back" \
  eval '[ "$(said)" = "3 G 00 G 6 00 G 00 16 G C t " ]' || said
tt_check "the speed given" eval '[ "$(head -1 "$log")" = "/V100 /R200 /S 3" ]'
tt_check "each line shown as the listing has it" eval 'tt_screen | grep -qx "16 16 G C"'
tt_check "the last line" \
  eval 'tt_screen | grep -qx "settled 3 differences into result.fa; the source held neither typing at 16"'
tt_check "  and nothing on standard error" [ ! -s "$scratch/err" ]
tt_check "the terminal given back cooked" tt_exited_cooked

# q at a prompt stops: nothing written.
: >"$log"
tt_start sh -c "PATH='$TT_SYSTEM_PATH' '$editor' --resolve first.fa second.txt stopped.fa"
tt_check "asked" wait_prompts 1
tt_text q
code=$(tt_exit_code 10)
tt_check "q stops: exit 1" [ "$code" = 1 ]
tt_check "  nothing written" [ ! -e stopped.fa ]
tt_check "  and said so" eval 'tt_screen | grep -qx "stopped: nothing written to stopped.fa"'

# A RESULT that exists is never replaced, and refused before anything is
# asked: without a terminal, and nothing said.
: >"$log"
printf 'keep me\n' >taken.fa
"$editor" --resolve first.fa second.txt taken.fa </dev/null >out 2>err; code=$?
tt_check "an existing RESULT refused: exit 2" [ $code = 2 ]
tt_check "  why" eval '[ "$(cat err)" = "nucleopad: taken.fa: exists, and is never replaced" ] && [ ! -s out ]'
tt_check "  left as it was" eval '[ "$(cat taken.fa)" = "keep me" ]'
tt_check "  nothing said" [ ! -s "$log" ]
ln -s nowhere dangling.fa
"$editor" --resolve first.fa second.txt dangling.fa </dev/null >out 2>err; code=$?
tt_check "a dangling link refused too" eval '[ $code = 2 ] && [ ! -e nowhere ]'
tt_done

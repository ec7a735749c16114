#!/usr/bin/env bash
# The spoken form the editor hands every speech program it starts, in
# PLAYMODL_SAY: from --say, else from the PLAYMODL_SAY it was started with,
# else from the configuration file, else letters.
set -u
. "$(dirname "$0")/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; tt_cleanup' EXIT
cd "$scratch"
log="$scratch/said"
mkdir speaks
printf '#!/bin/sh\necho "$PLAYMODL_SAY $*" >>"%s"\n' "$log" >speaks/PLAYMODL
chmod +x speaks/PLAYMODL
editor=$(tt_editor_in "$scratch/speaks")
printf 'AC' >seq.txt
config="$XDG_CONFIG_HOME/nucleopad/nucleopad.conf"
mkdir -p "${config%/*}"

# Reads seq.txt aloud, started with PLAYMODL_SAY=$say; $forms is then the
# form each run of the speech program got.
read_aloud() {
  : >"$log"
  tt_start env PATH=/usr/bin:/bin PLAYMODL_SAY="$say" "$editor" --read "$@" seq.txt
  code=$(tt_exit_code 20)
  forms="exit $code: $(cut -d' ' -f1 "$log" | tr '\n' ' ')"
}

say=
read_aloud
tt_check "letters unless asked" [ "$forms" = "exit 0: letters letters letters " ]
read_aloud --say clear
tt_check "--say for every run" [ "$forms" = "exit 0: clear clear clear " ]
printf '# mine\nsay = clear\n' >"$config"
read_aloud
tt_check "the configuration file's form" [ "$forms" = "exit 0: clear clear clear " ]
say=Nato
read_aloud
tt_check "the environment's over the file's, in small letters" [ "$forms" = "exit 0: nato nato nato " ]
read_aloud --say=letters
tt_check "the command line wins" [ "$forms" = "exit 0: letters letters letters " ]
say=
tt_check "what was said" eval '[ "$(cut -d" " -f2- "$log" | tr "\n" ";")" = "/V100 /R25 /S 1;/V100 /R25 /S A;/V100 /R25 /S C;" ]'

# The editor: the request to get ready at start-up and each base typed.
: >"$log"
tt_start env PATH=/usr/bin:/bin "$editor" --say nato
tt_wait "Toggle  Speak  ==>"
tt_keys Enter Enter Enter Enter Enter
tt_wait "HotKey : Alt-O"
tt_text "G"
tt_check "the base was taken" tt_wait_cursor "9,3"
tt_keys Escape; tt_wait "Input FileName"; tt_keys Enter
tt_check "the editor ended with 0" eval '[ "$(tt_exit_code)" = 0 ]'
tt_check "the editor's speech programs get the form" eval \
  '[ "$(sort "$log" | tr "\n" ";")" = "nato --prepare;nato /V100 /R25 /S G;" ]'
tt_done

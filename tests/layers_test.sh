#!/usr/bin/env bash
# Every include of the program's own headers points to its own folder or to
# one it may use: the editor's layers in src/ (README.md, "Layout") and the
# speech rooms in speech/ (speech/README.md). Prints each include that breaks
# the rule, and each folder that is no known layer or room.
set -euo pipefail
root=${NUCLEOPAD_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}

speech_doors="speech/protocol speech/client"
declare -A allowed=(
  [src/pc]="src/pc"
  [src/platform]="src/pc src/platform $speech_doors"
  [src/screen]="src/pc src/screen"
  [src/editor]="src/pc src/screen src/editor"
  [src/commands]="src/pc src/platform src/screen src/editor src/commands $speech_doors"
  [src/program]="src/pc src/platform src/screen src/editor src/commands src/program $speech_doors"
  [speech/protocol]="speech/protocol"
  [speech/synth]="src/pc speech/protocol speech/synth"
  [speech/output]="speech/protocol speech/output"
  [speech/client]="speech/protocol speech/client"
  [speech/server]="speech/protocol speech/synth speech/output speech/server"
  [speech/programs]="src/pc speech/protocol speech/client speech/synth speech/output speech/server speech/programs"
)

# The folder an include names: speech/<room> for the speech rooms, else the
# layer in src/; an include with no folder names none.
folder_of() {
  case $1 in
    speech/*/*) local rest=${1#speech/}; echo "speech/${rest%%/*}" ;;
    */*) echo "src/${1%%/*}" ;;
    *) echo "" ;;
  esac
}

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || { echo "no folder $folder"; status=1; continue; }
  while IFS=: read -r file line target; do
    used=$(folder_of "$target")
    if [[ -z $used || " ${allowed[$folder]} " != *" $used "* ]]; then
      echo "${file#"$root"/}:$line: $folder includes $target"
      status=1
    fi
  done < <(grep -rnoE --include='*.h' --include='*.cpp' --include='*.c' '#include "[^"]+"' "$root/$folder" |
           sed -E 's/#include "([^"]+)"/\1/')
done
for dir in "$root"/src/*/ "$root"/speech/*/; do
  name=${dir#"$root"/}
  name=${name%/}
  [ -n "${allowed[$name]:-}" ] || { echo "$name is no known layer or room"; status=1; }
done
exit $status

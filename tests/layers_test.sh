#!/usr/bin/env bash
# Every include of the program's own headers points to its own layer or to one
# it may use (README.md, "Layout"). Prints each include that breaks the rule.
set -euo pipefail
src=${NUCLEOPAD_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}/src

declare -A allowed=(
  [pc]="pc"
  [platform]="pc platform"
  [screen]="pc screen"
  [editor]="pc screen editor"
  [commands]="pc platform screen editor commands"
  [program]="pc platform screen editor commands program"
)

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$src/$layer" ] || { echo "no layer folder $layer"; status=1; continue; }
  while IFS=: read -r file line target; do
    used=${target%%/*}
    if [[ " ${allowed[$layer]} " != *" $used "* ]]; then
      echo "${file#"$src"/}:$line: the $layer layer includes $target"
      status=1
    fi
  done < <(grep -rnoE '#include "[a-z]+/[^"]+"' "$src/$layer" | sed -E 's/#include "([^"]+)"/\1/')
done
for dir in "$src"/*/; do
  name=$(basename "$dir")
  [ -n "${allowed[$name]:-}" ] || { echo "src/$name is no known layer"; status=1; }
done
exit $status

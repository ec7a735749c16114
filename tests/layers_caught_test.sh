#!/usr/bin/env bash
# The include test catches what it is there for: in a copy of the sources, each
# of these breaks alone makes it fail and name the line, and the copy as it is
# passes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=${NUCLEOPAD_SOURCE:-$(cd "$here/.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {
  rm -rf "$work/tree"
  mkdir "$work/tree"
  cp -r "$source/src" "$source/speech" "$work/tree/"
}

status=0
fresh
if ! out=$(NUCLEOPAD_SOURCE="$work/tree" bash "$here/layers_test.sh"); then
  echo "the sources as they are fail: $out"
  status=1
fi

# file | line added | what the test must say
cases=(
  'speech/synth/espeak.cpp|#include "editor/editor.h"|speech/synth includes editor/editor.h'
  'speech/programs/playmodl.cpp|#include "platform/tone.h"|speech/programs includes platform/tone.h'
  'src/platform/tone.cpp|#include "speech/server/server.h"|src/platform includes speech/server/server.h'
  'src/screen/console.cpp|#include "speech/protocol/forms.h"|src/screen includes speech/protocol/forms.h'
  'speech/protocol/link.cpp|#include "speech/client/reach.h"|speech/protocol includes speech/client/reach.h'
  'speech/output/pulse.cpp|#include "output.h"|speech/output includes output.h'
  'speech/extra/extra.h|// a room no one knows|speech/extra is no known layer or room'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line said <<<"$c"
  fresh
  mkdir -p "$(dirname "$work/tree/$file")"
  echo "$line" >>"$work/tree/$file"
  if out=$(NUCLEOPAD_SOURCE="$work/tree" bash "$here/layers_test.sh"); then
    echo "not caught: $line in $file"
    status=1
  elif [[ $out != *"$said"* ]]; then
    echo "$line in $file: said \"$out\", not \"$said\""
    status=1
  fi
done
exit $status

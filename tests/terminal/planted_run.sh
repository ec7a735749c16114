#!/usr/bin/env bash
# The tests that give the editor a speech program of their own, or none, on
# a machine that has one installed: a stand-in PLAYMODL planted first in the
# system's folders (TT_SYSTEM_PATH), where an installed one would be found.
# Each test passes as it does without it, and the planted one never runs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
printf '#!/bin/sh\necho "$*" >>"%s/ran"\n' "$planted" >"$planted/PLAYMODL"
chmod +x "$planted/PLAYMODL"
failed=0
for test in editor save readback speech; do
  if TT_SYSTEM_PATH="$planted:/usr/bin:/bin" bash "$here/${test}_test.sh" >"$planted/out" 2>&1; then
    echo "ok   ${test}_test with a PLAYMODL planted in the system's folders"
  else
    echo "FAIL ${test}_test with a PLAYMODL planted in the system's folders:"
    grep -v '^ok ' "$planted/out"
    failed=1
  fi
done
if [ -s "$planted/ran" ]; then
  echo "FAIL the planted PLAYMODL was run:"
  head -5 "$planted/ran"
  failed=1
fi
exit "$failed"

# A stand-in PLAYMODL that notes what it is asked to say, for the tests of
# reading aloud in a real terminal (sourced after lib.sh):
#   saying_stand_in DIR LOG SECONDS   DIR/PLAYMODL notes each run's words in
#                                     LOG, then takes SECONDS to say them
#                                     (a request to get ready is not noted)
#   said            the words after /S of every run so far, on one line
#   runs            how many runs have started
#   wait_runs N     until at least N runs have started (false after 10 s)
SAYING_LOG=""

saying_stand_in() {
  SAYING_LOG=$2
  printf '#!/bin/sh\n[ "$1" = --prepare ] && exit 0\necho "$*" >>"%s"\nsleep %s\n' "$2" "$3" >"$1/PLAYMODL"
  chmod +x "$1/PLAYMODL"
}
said() { sed 's/^\/V[^ ]* \/R[^ ]* \/S //' "$SAYING_LOG" | tr '\n' ' '; }
runs() { [ -f "$SAYING_LOG" ] && wc -l <"$SAYING_LOG" || echo 0; }
wait_runs() {
  local i=0
  while [ "$(runs)" -lt "$1" ]; do i=$((i + 1)); [ $i -gt 200 ] && return 1; sleep 0.05; done
}

#!/usr/bin/env bash
# Every form the reader knows (the Form enumeration) is named
# in README's "Opening a file", in the package's description and in --help's
# words on FILE, so that none of the three falls behind the others.
set -euo pipefail
src=${NUCLEOPAD_SOURCE:?}
build=${NUCLEOPAD_BUILD:?}

enum=$(grep -oE 'enum class Form[^{]*\{[^}]*\}' "$src/src/commands/files/formats.h" | sed -E 's/.*\{(.*)\}/\1/')
[ -n "$enum" ] || { echo "no Form enumeration in formats.h"; exit 1; }
names=()
for id in ${enum//,/ }; do
  case $id in
    Fasta) names+=(FASTA) ;;
    Embl) names+=(EMBL) ;;
    Fastq) names+=(FASTQ) ;;
    Text) names+=("plain text") ;;
    *) names+=("$id") ;;
  esac
done

readme=$(sed -n '/^### Opening a file/,/^### /p' "$src/README.md")
package=$(sed -n '/set(CPACK_PACKAGE_DESCRIPTION$/,/")/p' "$src/CMakeLists.txt" | tr '\n' ' ')
help=$("$build/nucleopad" --help | sed -n '/^FILE is/,/^$/p' | tr '\n' ' ')

status=0
for where in readme package help; do
  text=${!where}
  [ -n "$text" ] || { echo "$where: the passage naming the formats is not found"; status=1; continue; }
  for name in "${names[@]}"; do
    grep -qF "$name" <<<"$text" || { echo "$where does not name $name"; status=1; }
  done
done
exit $status

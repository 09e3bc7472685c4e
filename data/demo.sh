#!/usr/bin/env bash
# A short end-to-end run of what exists, on the sample data in data/sample.
# Usage: data/demo.sh BUILD_DIR (./run demo passes it).
#
# Each step is a small section in data/demo.d/NN-name.sh, run in name order. A section is a
# function named after its file (demo_<name>) that uses the helpers below; add a new file
# for a new section.
set -euo pipefail

BUILD=$(cd "${1:?usage: data/demo.sh BUILD_DIR}" && pwd)
DATA=$(cd "$(dirname "$0")" && pwd)
SAMPLE=$DATA/sample
BIN=$BUILD/bin
SLTOOL=$BIN/sltool

# Everything the demo writes lands in a scratch folder, never in the real home.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/stowline-demo-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export STOWLINE_SYSCONFDIR=$WORK/etc
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$STOWLINE_SYSCONFDIR"

# section TITLE: starts a section of the output.
section() { printf '\n=== %s\n' "$*"; }
# say TEXT: explains the next step.
say() { printf -- '-- %s\n' "$*"; }
# run COMMAND...: shows a command and runs it; the demo stops when it fails.
run() {
  local shown="\$" arg
  for arg in "$@"; do
    if [[ $arg =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then shown+=" $arg"; else shown+=" '${arg//\'/\'\\\'\'}'"; fi
  done
  shown=${shown//$BUILD/\$BUILD}
  printf '%s\n' "${shown//$WORK/\$WORK}"
  "$@"
}

for file in "$DATA"/demo.d/*.sh; do
  # shellcheck source=/dev/null
  source "$file"
  name=$(basename "$file" .sh)
  "demo_${name#*-}"
done
printf '\nDemo finished: every step above ran on copies in a scratch folder that is now removed.\n'

#!/usr/bin/env bash
# A replay fails on a folder or file that gives no input, also beside one that gives inputs, as a
# seeds folder left empty by its gathering lies beside the corpus; with inputs everywhere it passes.
#   CheckReplayWithoutInput.sh TARGET
# Its folders and input are its own, in a scratch folder: any bytes do as input.
set -euo pipefail
target="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/empty" "$scratch/full"
printf '<a/>' >"$scratch/full/input"

failures=0
# expect STATUS NAMED ARGUMENTS...: the replay's exit status, and the path its stderr says gives no
# input ("" for none).
expect() {
  local status="$1" named="$2"
  shift 2
  local got=0
  "$target" "$@" >/dev/null 2>"$scratch/err" || got=$?
  if [ "$got" -ne "$status" ]; then
    echo "replay of [$*]: status $got, not $status" >&2
    failures=$((failures + 1))
  fi
  if [ -n "$named" ] && ! grep -qxF "no input in $named" "$scratch/err"; then
    echo "replay of [$*]: \"no input in $named\" not said: $(cat "$scratch/err")" >&2
    failures=$((failures + 1))
  fi
}

expect 1 ""
expect 1 "$scratch/empty" "$scratch/empty"
expect 1 "$scratch/empty" "$scratch/empty" "$scratch/full"
expect 1 "$scratch/empty" "$scratch/full" "$scratch/empty"
expect 1 "$scratch/missing" "$scratch/full" "$scratch/missing"
expect 0 "" "$scratch/full" "$scratch/full/input"
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "a replay without input fails"

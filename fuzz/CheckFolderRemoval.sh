#!/usr/bin/env bash
# A fuzz target leaves no temporary folder behind: neither after a replay that ends, nor when it is
# killed in the middle of one (as on a finding).
#   CheckFolderRemoval.sh TARGET SEEDS_FOLDER
set -euo pipefail
target="$1"
seed="$(find "$2" -type f | sort | head -n 1)"
if [ -z "$seed" ]; then
  echo "no seed in $2" >&2
  exit 1
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"

folders_left() { find "$TMPDIR" -mindepth 1 -maxdepth 1 | wc -l; }

# The watcher removes the folder just after the process ends: give it up to 10 s.
wait_until_empty() {
  for _ in $(seq 100); do
    if [ "$(folders_left)" -eq 0 ]; then
      return 0
    fi
    sleep 0.1
  done
  echo "$1: left behind: $(ls "$TMPDIR")" >&2
  exit 1
}

"$target" "$seed" >/dev/null
wait_until_empty "after a replay"

# Opening a FIFO with no writer blocks: the target stops there with its folders made. It is killed
# alone (as on a finding), then as the leader of a process group killed whole (Ctrl-C, a time limit).
mkfifo "$scratch/never"
kill_blocked_target() {
  local how="$1"
  setsid "$target" "$seed" "$scratch/never" >/dev/null &
  local pid=$!
  for _ in $(seq 100); do
    if [ "$(folders_left)" -gt 0 ]; then
      break
    fi
    sleep 0.1
  done
  if [ "$(folders_left)" -eq 0 ]; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "the target made no temporary folder" >&2
    exit 1
  fi
  sleep 0.5
  if [ "$how" = group ]; then
    kill -KILL -- "-$pid"
  else
    kill -KILL "$pid"
  fi
  wait "$pid" 2>/dev/null || true
  wait_until_empty "after a kill of the $how"
}
kill_blocked_target target
kill_blocked_target group
echo "no temporary folder left behind"

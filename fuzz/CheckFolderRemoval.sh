#!/usr/bin/env bash
# A fuzz target leaves no temporary folder behind: neither after a replay that ends, nor when it is
# killed in the middle of one (as on a finding).
#   CheckFolderRemoval.sh TARGET
# Everything it uses is its own: its input, whose bytes do not matter here, is written into its own
# scratch folder, never taken from the build's seed folders, which a build running meanwhile
# gathers anew; and the target's folders are counted in a temporary folder that only it uses.
set -euo pipefail
target="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
seed="$scratch/input"
printf 'any input\n' >"$seed"
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"

folders_left() { find "$TMPDIR" -mindepth 1 -maxdepth 1 | wc -l; }

# The watcher removes the folder just after the process ends: a minute guards against a hang.
wait_until_empty() {
  for _ in $(seq 600); do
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
# The target names each input as it starts it: the second one named, the first has run, so its
# folders and their watchers are made however slowly a loaded machine got there (a minute guards
# against a hang).
mkfifo "$scratch/never"
kill_blocked_target() {
  local how="$1"
  # Emptied here, not by the redirection, which runs in the child and may come after the check.
  : >"$scratch/replayed"
  setsid "$target" "$seed" "$seed" "$scratch/never" >>"$scratch/replayed" &
  local pid=$!
  for _ in $(seq 600); do
    if [ "$(wc -l <"$scratch/replayed")" -ge 2 ]; then
      break
    fi
    sleep 0.1
  done
  if [ "$(folders_left)" -eq 0 ]; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "the target made no temporary folder" >&2
    exit 1
  fi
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

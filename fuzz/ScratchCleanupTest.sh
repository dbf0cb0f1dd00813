#!/usr/bin/env bash
# A fuzzing process that is killed outright leaves no scratch directory behind: its watcher
# removes it. Usage: ScratchCleanupTest.sh FUZZER
set -u
fuzzer=$1
parent=$(mktemp -d)
trap 'rm -rf "$parent"' EXIT
ORVANE_FUZZ_SCRATCH=$parent "$fuzzer" -max_total_time=60 -seed=1 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -n "$(ls -A "$parent")" ] && break
  sleep 0.1
done
[ -n "$(ls -A "$parent")" ] || { echo "the fuzzer made no scratch directory in $parent"; kill -9 $pid; exit 1; }
kill -9 $pid
wait $pid 2>/dev/null
for _ in $(seq 50); do
  [ -z "$(ls -A "$parent")" ] && { echo "scratch directory removed"; exit 0; }
  sleep 0.1
done
echo "left behind: $(ls -A "$parent")"
exit 1

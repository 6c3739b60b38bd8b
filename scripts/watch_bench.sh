#!/usr/bin/env bash
# The watcher's figures on loopback: the delay from a push returning to the line of
# `clarid watch` (median and 99th percentile), the messages per second one watcher
# receives, its resident memory after the first 1,000 messages and after many, and its
# CPU time and wake-ups while idle with only the server's pings coming, against the test
# server. Usage: scripts/watch_bench.sh [BUILD_DIR]
# LATENCY_MESSAGES (10000), LOAD_MESSAGES (20000), PUSH_THREADS (4), MEMORY_MESSAGES
# (100000), IDLE_SECONDS (60) and PING_MS (1000) change the run.
set -euo pipefail
build=${1:-build}
for tool in "$build/clarid-watch-bench" "$build/clarid" "$build/clarid-testserver"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build first (make bench)" >&2; exit 1; }
done
echo "== clarid watch on loopback ($(nproc) cpus)"
out=$("$build/clarid-watch-bench" --server "$build/clarid-testserver" --clarid "$build/clarid" \
  -n "${LATENCY_MESSAGES:-10000}" -m "${LOAD_MESSAGES:-20000}" -t "${PUSH_THREADS:-4}" \
  -r "${MEMORY_MESSAGES:-100000}" -i "${IDLE_SECONDS:-60}" -p "${PING_MS:-1000}")
printf '%s\n' "$out"
# The targets: memory grown by at most 1 MiB from the first 1,000 messages to the last;
# while idle, no wake-up but the pings' (one or two each: the ping, and its answer's
# write when the kernel switches there).
grown=$(sed -n 's/.*(grown \(-\{0,1\}[0-9]*\) KiB).*/\1/p' <<<"$out")
wakes=$(sed -n 's/.*wake-ups (\([0-9.]*\) a ping).*/\1/p' <<<"$out")
judge() { python3 "$(dirname "$0")/rounds.py" judge "$1"; }
printf '%-56s %s\n' "watcher RSS grown, KiB:" "$(judge "$grown   [<= 1024]")"
[ -z "$wakes" ] || printf '%-56s %s\n' "watcher wake-ups a ping while idle:" "$(judge "$wakes   [<= 2]")"

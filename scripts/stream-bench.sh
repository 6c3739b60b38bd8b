#!/usr/bin/env bash
# Messages per second one subscription receives: alone (a loopback peer sends the frames
# back to back) and through the test server (pushers on 4 threads, one subscriber), the
# best of three runs each.
#   scripts/stream-bench.sh [BUILD_DIR]     (make build first)
set -euo pipefail
build=${1:-build}
bench="$build/clarid-stream-bench"
server="$build/clarid-testserver"
for tool in "$bench" "$server"; do
  [ -x "$tool" ] || { echo "stream-bench: $tool is missing; build first" >&2; exit 1; }
done
MESSAGES=${MESSAGES:-200000}
SERVER_MESSAGES=${SERVER_MESSAGES:-20000}

best() { sort -t' ' -k2 -n | tail -1 | cut -d' ' -f1 --complement; }
rate() { sed -n 's/.* msg\/s \([0-9]*\).*/\1/p'; }

runs=()
for _ in 1 2 3; do
  line=$("$bench" --local -n "$MESSAGES")
  runs+=("$(rate <<<"$line") $line")
done
printf '%s\n' "${runs[@]}" | best

out=$(mktemp)
# The server lives as long as this script holds its standard input open.
exec 3> >("$server" --stdin-lifetime --client-token StreamBenchCli1 >"$out")
for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
read -r _ address _ app_token _ client_token <"$out"
runs=()
for _ in 1 2 3; do
  line=$("$bench" --url "http://$address" --token "$client_token" --app-token "$app_token" \
    -n "$SERVER_MESSAGES" -t 4)
  runs+=("$(rate <<<"$line") $line")
done
printf '%s\n' "${runs[@]}" | best
exec 3>&-
rm -f "$out"

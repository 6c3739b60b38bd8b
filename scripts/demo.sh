#!/usr/bin/env bash
# Runs the program's main job on this machine: a push to the loopback test server, then
# the message as the server stored it. Usage: scripts/demo.sh [build folder]
set -euo pipefail
build=${1:-build}
program="$build/clarid"
server="$build/clarid-testserver"
for binary in "$program" "$server"; do
  if [ ! -x "$binary" ]; then
    echo "demo: $binary is missing; run 'make build' first" >&2
    exit 1
  fi
done

server_out=$(mktemp)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$server_out"
}
trap stop_server EXIT
trap "exit 130" INT TERM

# A free port on loopback, picked by the server; it prints "listening HOST:PORT token TOKEN".
"$server" >"$server_out" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^listening .* token ' "$server_out" && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! read -r word address _ token <"$server_out" || [ "$word" != listening ]; then
  echo "demo: the test server did not start" >&2
  exit 1
fi
url="http://$address"

echo "A test server listens on $url; its application's token is $token."
echo
echo "\$ clarid push --url $url --token $token -t Demo -p 5 \"hello from clarid\""
status=0
"$program" push --url "$url" --token "$token" -t Demo -p 5 "hello from clarid" || status=$?
echo "(exit status $status)"
echo
echo "The message as the server stored it (GET /message):"
python3 - "$url" "$token" <<'PY'
import json, sys, urllib.request
url, token = sys.argv[1], sys.argv[2]
request = urllib.request.Request(url + "/message", headers={"X-Clarid-Key": token})
with urllib.request.urlopen(request, timeout=10) as answer:
    print(json.dumps(json.load(answer), indent=2, ensure_ascii=False))
PY
exit "$status"

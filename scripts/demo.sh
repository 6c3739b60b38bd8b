#!/usr/bin/env bash
# Runs the program's main job on this machine: a push to the loopback test server, then
# the message as the server stored it, and a watcher that receives the pushed message.
# Usage: scripts/demo.sh [build folder]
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
watch_out=$(mktemp)
watch_err=$(mktemp)
server_pid=""
watch_pid=""
stop_server() {
  if [ -n "$watch_pid" ]; then
    kill "$watch_pid" 2>/dev/null || true
    wait "$watch_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$server_out" "$watch_out" "$watch_err"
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

# The stream takes a client token, which a user makes on the server (here: POST /client
# with the user's basic credentials, admin/admin on the test server).
client_token=$(python3 - "$url" <<'PY'
import base64, json, sys, urllib.request
url = sys.argv[1]
request = urllib.request.Request(
    url + "/client", data=json.dumps({"name": "demo watcher"}).encode(), method="POST",
    headers={"Content-Type": "application/json",
             "Authorization": "Basic " + base64.b64encode(b"admin:admin").decode()})
with urllib.request.urlopen(request, timeout=10) as answer:
    print(json.load(answer)["token"])
PY
)
echo "A client token for watching, made with POST /client: $client_token"
echo "\$ clarid watch --url $url --token $client_token &"
"$program" watch --url "$url" --token "$client_token" >"$watch_out" 2>"$watch_err" &
watch_pid=$!
# The watcher is ready once the server has seen its stream request; a message pushed from
# then on reaches it, live or through its catch-up.
for _ in $(seq 100); do
  curl -s -H "X-Clarid-Key: $token" "$url/_requests" | grep -q '"/stream"' && break
  kill -0 "$watch_pid" 2>/dev/null || break
  sleep 0.05
done
echo
echo "\$ clarid push --url $url --token $token -t Demo -p 5 \"hello from clarid\""
status=0
"$program" push --url "$url" --token "$token" -t Demo -p 5 "hello from clarid" || status=$?
echo "(exit status $status)"
echo
for _ in $(seq 100); do
  [ -s "$watch_out" ] && break
  sleep 0.05
done
echo "What the watcher printed:"
cat "$watch_out"
kill -TERM "$watch_pid"
watch_status=0
wait "$watch_pid" || watch_status=$?
watch_pid=""
cat "$watch_err"
echo "(the watcher stopped with SIGTERM: exit status $watch_status)"
[ -s "$watch_out" ] || status=1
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

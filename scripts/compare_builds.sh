#!/usr/bin/env bash
# Two builds of clarid side by side in one run, for telling whether a change made anything
# slower: a push over http to nginx on loopback, `version` and `config`, clarid-bench's
# sequential and 8-thread rates, and the instructions (Valgrind's callgrind) of `version`
# (the start-up alone), of one whole push and of one library call. Every timed table
# runs round by round in a rotated order (scripts/rounds.py; the rate table alternates
# which build goes first), and each line gives NEW/OLD as the median of the ratios within
# a round with the 25th to 75th percentile; instruction counts do not depend on the load
# and are given once.
#
#   scripts/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR
#
# Needs: nginx-light, curl, python3, valgrind (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 2 ] || { echo "usage: scripts/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
for build in "$old" "$new"; do
  for tool in clarid clarid-bench; do
    [ -x "$build/$tool" ] || { echo "compare: $build/$tool is missing; build first" >&2; exit 1; }
  done
done

ROUNDS=${ROUNDS:-300}          # rounds of the tables of whole processes
WARMUP=${WARMUP:-5}            # rounds run first and not kept
RATE_ROUNDS=${RATE_ROUNDS:-9}  # rounds of clarid-bench runs, one run of each build a round
REQUESTS=${REQUESTS:-20000}    # requests per clarid-bench run with one thread (8 threads: 4x)
CALLS=${CALLS:-2000}           # calls of the per-call instruction count (runs of N and 2N)
rounds="python3 $root/scripts/rounds.py"
# shellcheck source=scripts/loopback_nginx.sh
source "$root/scripts/loopback_nginx.sh"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

work=$(mktemp -d /tmp/clarid-compare.XXXXXX)
trap 'stop_loopback_nginx; rm -rf "$work"' EXIT

# Both builds run from copies in one folder: a program as the linker wrote it can start
# measurably slower than a copy of the same bytes (seen at 5-10% for a push), so each
# side gets a file written the same way.
mkdir -p "$work/old" "$work/new"
cp "$old/clarid" "$old/clarid-bench" "$work/old/"
cp "$new/clarid" "$new/clarid-bench" "$work/new/"
echo "compare: old $old, new $new"
old="$work/old" new="$work/new"

port=$(free_port)
token=AbCdEfGhIjKlMnO
text="Backup finished"
url="http://127.0.0.1:$port"

# nginx answers a push as the server would: the stored message.
stored='{"id":1,"appid":1,"message":"'"$text"'","title":"","priority":0,"date":"2018-11-24T19:41:36Z"}'
start_loopback_nginx "$work/nginx" "$url/message" "  server {
    listen 127.0.0.1:$port;
    default_type application/json;
    location = /message { return 200 '$stored'; }
  }"

# `config` reads a file of its own home.
export HOME="$work/home" USER="${USER:-$(id -un)}"
mkdir -p "$HOME/.clarid"
printf '{\n  "token": "%s",\n  "url": "%s"\n}\n' "$token" "$url" >"$HOME/.clarid/cli.json"
cd "$work"

line() { printf '%-44s %s\n' "$1:" "$2"; }
push() { echo "$1/clarid push --url $url --token $token '$text'"; }
echo "compare: nginx on 127.0.0.1:$port, $(nproc) cpus"

echo "== whole processes ($ROUNDS rounds; median ms and new/old, 25th-75th percentile)"
$rounds run "$work/push.json" "$ROUNDS" "$WARMUP" old "$(push "$old")" new "$(push "$new")"
$rounds run "$work/quiet.json" "$ROUNDS" "$WARMUP" old_version "$old/clarid version" \
  new_version "$new/clarid version" old_config "$old/clarid config" new_config "$new/clarid config"
for pair in "push http:push:old:new" "version:quiet:old_version:new_version" \
  "config:quiet:old_config:new_config"; do
  IFS=: read -r what table old_name new_name <<<"$pair"
  line "$what wall ms old" "$($rounds time "$work/$table.json" "$old_name")"
  line "$what wall ms new" "$($rounds time "$work/$table.json" "$new_name")"
  line "$what wall new/old" "$($rounds ratio "$work/$table.json" "$new_name" "$old_name")"
done

echo "== clarid-bench rates ($RATE_ROUNDS rounds; req/s, and new/old within a round)"
rate() {  # BUILD THREADS REQUESTS
  "$1/clarid-bench" -n "$3" -t "$2" --url "$url" --token "$token" "$text" |
    sed -n 's/.*req\/s \([0-9]*\).*/\1/p'
}
for threads in 1 8; do
  requests=$((threads == 1 ? REQUESTS : 4 * REQUESTS))
  old_rates=() new_rates=() ratios=()
  for round in $(seq "$RATE_ROUNDS"); do
    if [ $((round % 2)) = 1 ]; then
      old_rate=$(rate "$old" "$threads" "$requests"); new_rate=$(rate "$new" "$threads" "$requests")
    else
      new_rate=$(rate "$new" "$threads" "$requests"); old_rate=$(rate "$old" "$threads" "$requests")
    fi
    old_rates+=("$old_rate") new_rates+=("$new_rate")
    ratios+=("$(python3 -c "print($new_rate / $old_rate)")")
  done
  line "$threads thread(s) req/s old" "$($rounds numbers 0 "${old_rates[@]}")"
  line "$threads thread(s) req/s new" "$($rounds numbers 0 "${new_rates[@]}")"
  line "$threads thread(s) req/s new/old" "$($rounds numbers 3 "${ratios[@]}")"
done

if command -v valgrind >/dev/null; then
  echo "== instructions (callgrind)"
  instructions() {  # COMMAND...: the instructions of the whole run
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" >/dev/null 2>"$work/cg.err"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err"
  }
  per_call() {  # BUILD: the difference between runs of 2N and N calls, divided by N
    local once twice
    once=$(instructions "$1/clarid-bench" -n "$CALLS" -t 1 --url "$url" --token "$token" "$text")
    twice=$(instructions "$1/clarid-bench" -n $((2 * CALLS)) -t 1 --url "$url" --token "$token" "$text")
    echo $(((twice - once) / CALLS))
  }
  old_version=$(instructions "$old/clarid" version)
  new_version=$(instructions "$new/clarid" version)
  old_push=$(instructions "$old/clarid" push --url "$url" --token "$token" "$text")
  new_push=$(instructions "$new/clarid" push --url "$url" --token "$token" "$text")
  old_call=$(per_call "$old")
  new_call=$(per_call "$new")
  ratio() { python3 -c "print(f'{$1 / $2:.3f}')"; }
  line "version, old / new" "$old_version / $new_version   new/old $(ratio "$new_version" "$old_version")"
  line "one push, old / new" "$old_push / $new_push   new/old $(ratio "$new_push" "$old_push")"
  line "one library call, old / new" "$old_call / $new_call   new/old $(ratio "$new_call" "$old_call")"
fi

#!/usr/bin/env bash
# Side-by-side figures of clarid against what users would run instead, on one machine
# in one run: nginx on loopback answers like the server, and each pair is measured
# interleaved, so only the ratios (printed one per line) are compared between runs.
#
#   scripts/bench.sh [BUILD_DIR]      (make bench builds first)
#
# Needs: nginx-light, curl, hyperfine, wrk, openssl, python3, time, valgrind, strace
# (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
clarid="$build/clarid"
driver="$build/clarid-bench"
for tool in "$clarid" "$driver"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build first (make bench)" >&2; exit 1; }
done

# Short runs keep the whole script within a few minutes; override for steadier figures.
RUNS=${RUNS:-60}            # hyperfine runs per command and round
ROUNDS=${ROUNDS:-3}         # rounds of each pair, alternating
RSS_RUNS=${RSS_RUNS:-5}     # /usr/bin/time runs per command
REQUESTS=${REQUESTS:-20000} # clarid-bench requests per run
WRK_SECONDS=${WRK_SECONDS:-3}
LIB_ROUNDS=${LIB_ROUNDS:-3} # alternating wrk / clarid-bench runs; the best of each counts
PER_CALL=${PER_CALL:-1}     # 0 skips the instruction and system call counts per call

# Each tool is told where its trust store is; nothing comes from the caller's environment.
unset SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

work=$(mktemp -d /tmp/clarid-bench.XXXXXX)
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
http_port=$(free_port)
https_port=$(free_port)
token=AbCdEfGhIjKlMnO
text="Backup finished"
stored='{"id":1,"appid":1,"message":"Backup finished","title":"","priority":0,"date":"2018-11-24T19:41:36Z"}'
app='{"id":1,"token":"AbCdEfGhIjKlMnO","name":"backup","description":"","internal":false,"image":"image/abc.png"}'

# --- a test authority and a server certificate for 127.0.0.1 -----------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=clarid bench authority" \
  -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
  -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >"$work/san.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/san.ext" -out "$work/server.pem" 2>/dev/null

# A full copy of the system's trust store with the test authority added: the bundle
# (what curl parses) and the hashed folder (what clarid looks up lazily).
store="$work/certs"
mkdir -p "$store"
cp -a /etc/ssl/certs/. "$store/"
cp "$work/ca.pem" "$store/clarid-bench-authority.pem"
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" >"$store/ca-certificates.crt"
openssl rehash "$store" 2>/dev/null || c_rehash "$store" >/dev/null
bundle="$store/ca-certificates.crt"

# --- nginx on loopback ---------------------------------------------------------------
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
master_process on;
worker_processes 4;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_max_body_size 0;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$http_port;
    listen 127.0.0.1:$https_port ssl;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    location = /message { return 200 '$stored'; }
    location ~ ^/application/[0-9]+/image\$ { return 200 '$app'; }
  }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null -X POST "http://127.0.0.1:$http_port/message" && break
  sleep 0.05
done
kill -0 "$nginx_pid" 2>/dev/null || { echo "bench: nginx did not start" >&2; exit 1; }

# --- the peers that are not on the machine ------------------------------------------
cat >"$work/nothing.cpp" <<'EOF'
#include <iostream>
int main() { return 0; }
EOF
g++ -O2 "$work/nothing.cpp" -o "$work/nothing"

cat >"$work/floor.c" <<'EOF'
/* The floor of one push: a raw socket, the request written by hand, the answer read
   to the end of its declared length. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  char body[512], request[1024], answer[8192];
  int body_len = snprintf(body, sizeof body, "{\"message\":\"%s\",\"priority\":0}\n", argv[3]);
  int len = snprintf(request, sizeof request,
                     "POST /message HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nAccept: application/json\r\n"
                     "Content-Type: application/json\r\nX-Clarid-Key: %s\r\n"
                     "Content-Length: %d\r\n\r\n%s", argv[1], argv[2], body_len, body);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons(atoi(argv[1]))};
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) return 1;
  if (write(fd, request, (size_t)len) != len) return 1;
  size_t got = 0;
  for (;;) {
    ssize_t n = read(fd, answer + got, sizeof answer - 1 - got);
    if (n <= 0) return 1;
    got += (size_t)n;
    answer[got] = '\0';
    char* end = strstr(answer, "\r\n\r\n");
    char* length = strcasestr(answer, "content-length:");
    if (end && length && got >= (size_t)(end + 4 - answer) + (size_t)atol(length + 15)) break;
  }
  close(fd);
  return strncmp(answer, "HTTP/1.1 200", 12) == 0 ? 0 : 1;
}
EOF
gcc -O2 "$work/floor.c" -o "$work/floor"

cat >"$work/post.lua" <<EOF
wrk.method = "POST"
wrk.body = '{"id":0,"appid":0,"message":"$text","title":"","priority":0,"date":"0001-01-01T00:00:00Z"}\n'
wrk.headers["Accept"] = "application/json"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-Clarid-Key"] = "$token"
EOF

# A configuration for `clarid config`, in a home of its own.
export HOME="$work/home" USER="${USER:-$(id -un)}"
mkdir -p "$HOME/.clarid"
printf '{\n  "token": "%s",\n  "url": "http://127.0.0.1:%s"\n}\n' "$token" "$http_port" \
  >"$HOME/.clarid/cli.json"
cd "$work"

http_url="http://127.0.0.1:$http_port"
https_url="https://127.0.0.1:$https_port"
push_http="$clarid push --url $http_url --token $token $text"
push_https="$clarid push --url $https_url --token $token $text"
curl_args=(-s -o /dev/null -X POST -H "Accept: application/json"
  -H "Content-Type: application/json" -H "X-Clarid-Key: $token"
  -d "{\"message\":\"$text\",\"priority\":0}")
curl_http="curl ${curl_args[*]@Q} $http_url/message"
curl_https="curl --cacert $bundle ${curl_args[*]@Q} $https_url/message"

# --- helpers -------------------------------------------------------------------------
# Runs the commands in ROUNDS alternating hyperfine invocations and keeps every time.
# Prints the median wall time in milliseconds of each command, one per line.
medians() {
  local json=()
  for round in $(seq "$ROUNDS"); do
    # Its warnings about a noisy machine are expected here: the pairs run interleaved.
    hyperfine -N -w 5 -r "$RUNS" --export-json "$work/h$round.json" "$@" >/dev/null \
      2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; return 1; }
    json+=("$work/h$round.json")
  done
  python3 - "${json[@]}" <<'EOF'
import json, statistics, sys
times = {}
order = []
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        if result["command"] not in times:
            order.append(result["command"])
        times.setdefault(result["command"], []).extend(result["times"])
for command in order:
    print(f"{statistics.median(times[command]) * 1000:.2f}")
EOF
}

# Median peak RSS (KiB) and minor faults of a command over RSS_RUNS runs: "RSS FAULTS".
rss_faults() {
  local runs=()
  for _ in $(seq "$RSS_RUNS"); do
    /usr/bin/time -v -o "$work/time.txt" "$@" </dev/null >/dev/null 2>&1 || true
    runs+=("$(awk -F': ' '/Maximum resident/ {r=$2} /Minor/ {f=$2} END {print r, f}' "$work/time.txt")")
  done
  printf '%s\n' "${runs[@]}" | python3 -c '
import statistics, sys
rows = [tuple(map(int, line.split())) for line in sys.stdin if line.strip()]
print(int(statistics.median(r for r, _ in rows)), int(statistics.median(f for _, f in rows)))'
}

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
line() { printf '%-52s %s\n' "$1:" "$2"; }

echo "clarid bench: nginx on 127.0.0.1:$http_port (http) and :$https_port (https), $(nproc) cpus"

# Every command must work before it is timed.
$push_http
SSL_CERT_DIR="$store" $push_https
eval "$curl_http" && eval "$curl_https"
"$work/floor" "$http_port" "$token" "$text"

# --- one push, whole process ---------------------------------------------------------
echo "== one push, whole process (median wall ms)"
mapfile -t t < <(medians "$push_http" "$curl_http" "$work/floor $http_port $token '$text'")
line "clarid push http wall ms" "${t[0]}"
line "curl http wall ms" "${t[1]}"
line "raw socket floor wall ms" "${t[2]}"
push_curl_http=$(ratio "${t[0]}" "${t[1]}")
push_floor_http=$(ratio "${t[0]}" "${t[2]}")

export SSL_CERT_DIR="$store"
mapfile -t t < <(medians "$push_https" "$curl_https")
unset SSL_CERT_DIR
line "clarid push https wall ms (hashed folder)" "${t[0]}"
line "curl https wall ms (bundle)" "${t[1]}"
push_curl_https=$(ratio "${t[0]}" "${t[1]}")
export SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$work/none"
mapfile -t t < <(medians "$push_https")
unset SSL_CERT_FILE SSL_CERT_DIR
line "clarid push https wall ms (bundle, for reference)" "${t[0]}"

read -r push_rss push_faults < <(rss_faults $push_http)
read -r curl_rss curl_faults < <(eval "rss_faults $curl_http")
line "clarid push http peak RSS KiB / minor faults" "$push_rss / $push_faults"
line "curl http peak RSS KiB / minor faults" "$curl_rss / $curl_faults"

# --- commands that send nothing ------------------------------------------------------
echo "== commands that send nothing (median wall ms)"
mapfile -t t < <(medians "$clarid version" "$clarid config" "$clarid help" "$work/nothing")
line "clarid version wall ms" "${t[0]}"
line "clarid config wall ms" "${t[1]}"
line "clarid help wall ms" "${t[2]}"
line "C++ program doing nothing wall ms" "${t[3]}"
version_nothing=$(ratio "${t[0]}" "${t[3]}")
config_nothing=$(ratio "${t[1]}" "${t[3]}")
help_nothing=$(ratio "${t[2]}" "${t[3]}")
read -r v_rss v_faults < <(rss_faults $clarid version)
read -r n_rss n_faults < <(rss_faults "$work/nothing")
line "clarid version peak RSS KiB / minor faults" "$v_rss / $v_faults"
line "C++ program doing nothing peak RSS KiB / minor faults" "$n_rss / $n_faults"

# --- many pushes from one process ----------------------------------------------------
echo "== many pushes from one process (req/s)"
wrk_rate() {
  wrk -t "$1" -c "$1" -d "${WRK_SECONDS}s" -s "$work/post.lua" "$http_url/message" |
    awk '/Requests\/sec/ {printf "%.0f\n", $2}'
}
bench_line() { "$driver" -n "$REQUESTS" -t "$1" --url "$http_url" --token "$token" "$text"; }
rate_of() { sed -n 's/.*req\/s \([0-9]*\).*/\1/p' <<<"$1"; }
conns_of() { sed -n 's/.*connections \([0-9]*\).*/\1/p' <<<"$1"; }
best() { printf '%s\n' "$@" | sort -n | tail -1; }

# The line of the fastest run is shown; the connections opened are the most of any run.
w1=() b1=() w8=() b8=() line1="" line8="" connections_8=0
for _ in $(seq "$LIB_ROUNDS"); do
  w1+=("$(wrk_rate 1)")
  out=$(bench_line 1); b1+=("$(rate_of "$out")")
  [ "$(rate_of "$out")" = "$(best "${b1[@]}")" ] && line1=$out
  w8+=("$(wrk_rate 8)")
  out=$(bench_line 8); b8+=("$(rate_of "$out")")
  [ "$(rate_of "$out")" = "$(best "${b8[@]}")" ] && line8=$out
  connections_8=$(best "$connections_8" "$(conns_of "$out")")
done
line "wrk 1 connection req/s" "$(best "${w1[@]}")"
line "clarid-bench 1 thread" "$line1"
line "wrk 8 connections req/s" "$(best "${w8[@]}")"
line "clarid-bench 8 threads" "$line8"
bench_wrk_1=$(ratio "$(best "${b1[@]}")" "$(best "${w1[@]}")")
bench_wrk_8=$(ratio "$(best "${b8[@]}")" "$(best "${w8[@]}")")

# --- one call's own cost, free of the machine's load -------------------------------------
# Instructions (Valgrind's callgrind) and system calls (strace) of a sequential call: the
# difference between runs of 2N and N calls, divided by N, so start-up drops out.
if [ "$PER_CALL" != 0 ] && command -v valgrind >/dev/null && command -v strace >/dev/null; then
  echo "== one sequential CreateMessage, per call"
  per_call() {  # N: prints "INSTRUCTIONS SYSCALLS" per call
    local n=$1 counts=()
    for calls in "$n" $((2 * n)); do
      valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
        "$driver" -n "$calls" -t 1 --url "$http_url" --token "$token" "$text" \
        >/dev/null 2>"$work/cg.err"
      counts+=("$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err")")
      strace -f -c -o "$work/strace.txt" \
        "$driver" -n "$calls" -t 1 --url "$http_url" --token "$token" "$text" >/dev/null
      counts+=("$(awk '$NF == "total" {print $4}' "$work/strace.txt")")
    done
    python3 -c "n=$n; c=[int(x) for x in '${counts[*]}'.split()]; print(f'{(c[2]-c[0])/n:.0f} {(c[3]-c[1])/n:.1f}')"
  }
  read -r call_instructions call_syscalls < <(per_call 2000)
  line "clarid-bench instructions per call" "$call_instructions"
  line "clarid-bench system calls per call" "$call_syscalls"
fi

# --- memory --------------------------------------------------------------------------
echo "== memory (peak RSS)"
head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' 'a' >"$work/big.txt"
/usr/bin/time -v -o "$work/time.txt" sh -c \
  "$clarid push --url $http_url --token $token <'$work/big.txt' >/dev/null" || true
big_push_rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
/usr/bin/time -v -o "$work/time.txt" \
  "$driver" --upload "$work/big.txt" --app-id 1 --url "$http_url" --token "$token" >/dev/null
big_upload_rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$work/time.txt")
line "64 MiB message piped into push: peak RSS KiB" "$big_push_rss"
line "64 MiB UploadAppImage: peak RSS KiB" "$big_upload_rss"

# --- the ratios, one per target ------------------------------------------------------
echo "== ratios (target in brackets)"
line "push/curl http wall median ratio" "$push_curl_http   [<= 0.3]"
line "push/floor http wall median ratio" "$push_floor_http   [<= 2.5]"
line "push http peak RSS MiB" "$(python3 -c "print(f'{$push_rss / 1024:.2f}')")   [<= 5]"
line "push/curl https wall median ratio" "$push_curl_https   [<= 0.3]"
line "version/nothing wall median ratio" "$version_nothing   [<= 2]"
line "config/nothing wall median ratio" "$config_nothing   [<= 2]"
line "help/nothing wall median ratio" "$help_nothing   [<= 2]"
line "bench/wrk 1 connection req/s ratio" "$bench_wrk_1   [>= 0.85]"
line "bench/wrk 8 connections req/s ratio" "$bench_wrk_8   [>= 0.7]"
line "bench 8 threads connections opened" "$connections_8   [<= 8]"
line "64 MiB push peak RSS / 64 MiB ratio" "$(python3 -c "print(f'{$big_push_rss / 65536:.2f}')")   [<= 2.5]"
line "64 MiB upload peak RSS MiB" "$(python3 -c "print(f'{$big_upload_rss / 1024:.2f}')")   [<= 16]"

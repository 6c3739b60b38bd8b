#!/usr/bin/env bash
# Side-by-side figures of clarid against what users would run instead, on one machine
# in one run: nginx on loopback answers like the server. Every table is measured round
# by round (each round runs each of its programs once, in a rotated order) and each
# ratio is the median of the ratios within a round, printed with its spread (25th to
# 75th percentile); only ratios are compared between runs.
#
#   scripts/bench.sh [BUILD_DIR]      (make bench builds first)
#
# Needs: nginx-light, curl, wrk, openssl, python3, time, valgrind, strace, golang-go
# (scripts/install-deps.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
clarid="$build/clarid"
driver="$build/clarid-bench"
phases="$build/clarid-tls-phases"
for tool in "$clarid" "$driver" "$phases"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build first (make bench)" >&2; exit 1; }
done

# Short runs keep the whole script within a few minutes; override for steadier figures.
ROUNDS=${ROUNDS:-400}            # rounds of the tables of quick processes
HTTPS_ROUNDS=${HTTPS_ROUNDS:-100} # rounds of the https table (its processes take longer)
WARMUP=${WARMUP:-5}              # rounds run first and not kept
RSS_RUNS=${RSS_RUNS:-5}          # /usr/bin/time runs per command (peak RSS barely moves)
REQUESTS=${REQUESTS:-20000}      # clarid-bench requests per run with one thread (8 threads: 4x)
WRK_SECONDS=${WRK_SECONDS:-1}
LIB_ROUNDS=${LIB_ROUNDS:-9}      # rounds of wrk and clarid-bench, in turn first
PER_CALL=${PER_CALL:-1}          # 0 skips the instruction and system call counts per call
TLS_RUNS=${TLS_RUNS:-40}         # clarid-tls-phases runs per trust store
rounds="python3 $root/scripts/rounds.py"
# shellcheck source=scripts/loopback_nginx.sh
source "$root/scripts/loopback_nginx.sh"

# Each tool is told where its trust store is; nothing comes from the caller's environment.
unset SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE http_proxy https_proxy HTTP_PROXY HTTPS_PROXY

work=$(mktemp -d /tmp/clarid-bench.XXXXXX)
trap 'stop_loopback_nginx; rm -rf "$work"' EXIT

http_port=$(free_port)
https_port=$(free_port)
lib_port=$(free_port)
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

# A lean folder, as a minimal container image has it: hash links only, to certificate
# files kept elsewhere, beside the bundle in SSL_CERT_FILE.
lean="$work/lean"
mkdir -p "$lean" "$work/lean-files"
for pem in "$store"/*.pem; do cp -L "$pem" "$work/lean-files/"; done
for link in "$store"/*.[0-9]; do
  [ -L "$link" ] && ln -s "../lean-files/$(basename "$(readlink "$link")")" "$lean/$(basename "$link")"
done

# --- nginx on loopback ---------------------------------------------------------------
start_loopback_nginx "$work/nginx" "http://127.0.0.1:$http_port/message" "  server {
    listen 127.0.0.1:$http_port;
    listen 127.0.0.1:$https_port ssl;
    # The library table's port: each worker listens on a socket of its own and the
    # kernel spreads connections over them by their addresses. On the shared socket the
    # worker that wakes first takes every connection that comes while it waits, so a
    # client that dials one connection after another (as threads starting their first
    # calls do) could find all of them on one worker, and a client dialing all at once
    # (wrk) spread over four: the server, not the client, made the difference.
    listen 127.0.0.1:$lib_port reuseport;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    default_type application/json;
    location = /message { return 200 '$stored'; }
    location ~ ^/application/[0-9]+/image\$ { return 200 '$app'; }
  }"

# --- the peers that are not on the machine ------------------------------------------
cat >"$work/nothing.cpp" <<'EOF'
#include <iostream>
int main() { return 0; }
EOF
g++ -O2 "$work/nothing.cpp" -o "$work/nothing"

# The Go client: the same push from Go's standard library, its trust store from the
# environment. Its build cache stays in the build folder, so only the first run compiles.
GOCACHE="$build/go-cache" GOPROXY=off GOFLAGS= go build -trimpath -o "$work/gopush" \
  "$root/bench/go/push.go"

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

# --- helpers -------------------------------------------------------------------------
# A row: its name and figures, and for a row with a target whether the median meets it.
line() { printf '%-56s %s\n' "$1:" "$($rounds judge "$2")"; }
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
kib_to_mib() { python3 -c "print(f'{$1 / 1024:.2f}')"; }

echo "clarid bench: nginx on 127.0.0.1:$http_port (http) and :$https_port (https), $(nproc) cpus"

http_url="http://127.0.0.1:$http_port"
https_url="https://127.0.0.1:$https_port"
push_http="$clarid push --url $http_url --token $token '$text'"
push_https="$clarid push --url $https_url --token $token '$text'"
curl_args=(-s -o /dev/null -X POST -H "Accept: application/json"
  -H "Content-Type: application/json" -H "X-Clarid-Key: $token"
  -d "{\"message\":\"$text\",\"priority\":0}")
curl_http="curl ${curl_args[*]@Q} $http_url/message"
curl_https="curl ${curl_args[*]@Q} $https_url/message"
go_http="$work/gopush $http_url $token '$text'"
go_https="$work/gopush $https_url $token '$text'"
floor_http="$work/floor $http_port $token '$text'"

# --- one push over http, whole process -----------------------------------------------
echo "== one push over http, whole process ($ROUNDS rounds; median ms, 25th-75th percentile)"
$rounds run "$work/http.json" "$ROUNDS" "$WARMUP" clarid "$push_http" curl "$curl_http" \
  go "$go_http" floor "$floor_http"
line "clarid push http wall ms" "$($rounds time "$work/http.json" clarid)"
line "curl http wall ms" "$($rounds time "$work/http.json" curl)"
line "Go client http wall ms" "$($rounds time "$work/http.json" go)"
line "raw socket floor wall ms" "$($rounds time "$work/http.json" floor)"
push_curl_http=$($rounds ratio "$work/http.json" clarid curl)
push_go_http=$($rounds ratio "$work/http.json" clarid go)
push_floor_http=$($rounds ratio "$work/http.json" clarid floor)
read -r push_rss push_faults < <(eval "rss_faults $push_http")
read -r curl_rss curl_faults < <(eval "rss_faults $curl_http")
line "clarid push http peak RSS KiB / minor faults" "$push_rss / $push_faults"
line "curl http peak RSS KiB / minor faults" "$curl_rss / $curl_faults"

# --- one push over https, with the trust store as users have it -----------------------
# Every program finds its roots where it would: the bundle and a lean folder of hash
# links (a minimal container image), Debian's folder (named files, their hash links and
# the bundle) with both variables set, neither variable set (the system's own places,
# which a private mount namespace covers with the copy that holds the test authority),
# and the bundle or the folder alone. The lean table also runs clarid without the
# machine's OpenSSL configuration (OPENSSL_CONF=/dev/null), for comparison only: it shows
# what that configuration's choices cost (its groups, see the key exchange line below).
https_table() {  # NAME [NAME CMD...]: runs the table in the caller's environment
  local name=$1
  shift
  $rounds run "$work/$name.json" "$HTTPS_ROUNDS" 2 clarid "$push_https" curl "$curl_https" \
    go "$go_https" "$@"
  line "clarid push https wall ms ($name)" "$($rounds time "$work/$name.json" clarid)"
  line "curl https wall ms ($name)" "$($rounds time "$work/$name.json" curl)"
  line "Go client https wall ms ($name)" "$($rounds time "$work/$name.json" go)"
}
echo "== one push over https ($HTTPS_ROUNDS rounds; median ms, 25th-75th percentile)"
SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$lean" https_table lean \
  no-conf "OPENSSL_CONF=/dev/null $push_https"
line "clarid push https wall ms (lean, without OpenSSL's configuration)" \
  "$($rounds time "$work/lean.json" no-conf)"
SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$store" https_table debian
system_store=no
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  system_store=yes
  unshare -m bash -c "mount --bind '$store' /etc/ssl/certs &&
    $rounds run '$work/system.json' '$HTTPS_ROUNDS' 2 clarid ${push_https@Q} curl ${curl_https@Q} \
      go ${go_https@Q}"
  line "clarid push https wall ms (system)" "$($rounds time "$work/system.json" clarid)"
  line "curl https wall ms (system)" "$($rounds time "$work/system.json" curl)"
  line "Go client https wall ms (system)" "$($rounds time "$work/system.json" go)"
else
  line "https with the system's own store" "skipped: needs root for a private mount namespace"
fi
SSL_CERT_FILE="$bundle" https_table file
SSL_CERT_DIR="$store" https_table folder

# Where an https push's instructions go (callgrind, one push): in all, and in the key
# exchange (making the key share and deriving the secret), whose group the machine's
# OpenSSL configuration chooses; then the same without that configuration.
tls_instructions() {  # CMD...: prints "ALL KEY-EXCHANGE" instructions of one push
  SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$lean" valgrind --tool=callgrind \
    --callgrind-out-file="$work/tls.cg" "$@" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$work/tls.cg" 2>/dev/null | awk '
    /PROGRAM TOTALS/ {gsub(",", "", $1); all = $1}
    /:EVP_PKEY_generate |:EVP_PKEY_derive |:EVP_PKEY_derive_set_peer_ex / {gsub(",", "", $1); kx += $1}
    END {print all, kx}'
}
if command -v callgrind_annotate >/dev/null; then
  read -r tls_all tls_kx < <(tls_instructions $push_https)
  read -r noconf_all noconf_kx < <(OPENSSL_CONF=/dev/null tls_instructions $push_https)
  line "clarid push https instructions / in the key exchange" "$tls_all / $tls_kx"
  line "the same without OpenSSL's configuration" "$noconf_all / $noconf_kx"
fi

# OpenSSL's own start-up (library and providers, context, trust store, and what the first
# handshake pays beyond a second one in the same process) against the handshake itself.
tls_phases() {  # runs clarid-tls-phases in the caller's environment
  for _ in $(seq "$TLS_RUNS"); do "$phases" "$https_port"; done | python3 -c '
import statistics, sys
rows = [dict(zip(line.split()[0::2], map(float, line.split()[1::2]))) for line in sys.stdin]
m = {key: statistics.median(row[key] for row in rows) for key in rows[0]}
init, context, trust, first, second = (m[k] for k in ("init", "context", "trust", "handshake", "again"))
print(f"init {init:.2f}, context {context:.2f}, trust {trust:.2f}, first handshake {first:.2f}, "
      f"second {second:.2f}; start-up {init + context + trust + first - second:.2f} "
      f"against handshake {second:.2f}")'
}
echo "== TLS start-up against the handshake ($TLS_RUNS runs; median ms)"
line "OpenSSL phases (lean folder)" "$(SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$lean" tls_phases)"
line "OpenSSL phases (Debian's folder)" "$(SSL_CERT_FILE="$bundle" SSL_CERT_DIR="$store" tls_phases)"
line "OpenSSL phases (folder alone)" "$(SSL_CERT_DIR="$store" tls_phases)"

# --- commands that send nothing ------------------------------------------------------
echo "== commands that send nothing ($ROUNDS rounds; median ms, 25th-75th percentile)"
$rounds run "$work/nothing.json" "$ROUNDS" "$WARMUP" version "$clarid version" \
  config "$clarid config" help "$clarid help" nothing "$work/nothing"
line "clarid version wall ms" "$($rounds time "$work/nothing.json" version)"
line "clarid config wall ms" "$($rounds time "$work/nothing.json" config)"
line "clarid help wall ms" "$($rounds time "$work/nothing.json" help)"
line "C++ program doing nothing wall ms" "$($rounds time "$work/nothing.json" nothing)"
read -r v_rss v_faults < <(rss_faults "$clarid" version)
read -r n_rss n_faults < <(rss_faults "$work/nothing")
line "clarid version peak RSS KiB / minor faults" "$v_rss / $v_faults"
line "C++ program doing nothing peak RSS KiB / minor faults" "$n_rss / $n_faults"

# --- many pushes from one process ----------------------------------------------------
echo "== many pushes from one process ($LIB_ROUNDS rounds; req/s)"
# wrk with as many threads as connections, each thread one connection, as clarid-bench
# has one connection a thread; both against the same port.
lib_url="http://127.0.0.1:$lib_port"
wrk_rate() {  # THREADS: prints "REQ/S CPU-US-PER-REQUEST"
  local out
  out=$(/usr/bin/time -f 'cpu %U %S' wrk -t "$1" -c "$1" -d "${WRK_SECONDS}s" -s "$work/post.lua" \
    "$lib_url/message" 2>&1)
  awk '/Requests\/sec/ {rate = $2} /^  [0-9]+ requests in/ {n = $1}
       /^cpu / {cpu = $2 + $3} END {printf "%.0f %.1f\n", rate, cpu / n * 1e6}' <<<"$out"
}
bench_line() { "$driver" -n "$2" -t "$1" ${3:+"$3"} --url "$lib_url" --token "$token" "$text"; }
rate_of() { sed -n 's/.*req\/s \([0-9]*\).*/\1/p' <<<"$1"; }
cpu_of() { sed -n 's/.*cpu\/request \([0-9.]*\).*/\1/p' <<<"$1"; }
conns_of() { sed -n 's/.*connections \([0-9]*\).*/\1/p' <<<"$1"; }
most() { printf '%s\n' "$@" | sort -n | tail -1; }

# Three runs a round, in an order rotated round by round: wrk, the library as it comes
# (a call sleeps until its answer is there) and the library with poll_receives (a call
# polls its socket for up to 100 µs first). Rates and CPU time a request are compared
# within each round. The connections opened are the most of any run.
library_table() {  # THREADS REQUESTS: sets the ratios, connections and last lines by mode
  local threads=$1 requests=$2 round step which out now
  local -a wrk_rates=() wrk_cpus=()
  local -A rates=() cpus=() rate_ratios=() cpu_ratios=()
  lib_connections=0
  for round in $(seq "$LIB_ROUNDS"); do
    local -A round_out=()
    for step in 0 1 2; do
      which=$(((round + step) % 3))
      case $which in
        0) now=$(wrk_rate "$threads") ;;
        1) round_out[sleep]=$(bench_line "$threads" "$requests") ;;
        2) round_out[poll]=$(bench_line "$threads" "$requests" --poll) ;;
      esac
    done
    wrk_rates+=("${now% *}") wrk_cpus+=("${now#* }")
    for mode in sleep poll; do
      out=${round_out[$mode]}
      rates[$mode]+=" $(rate_of "$out")" cpus[$mode]+=" $(cpu_of "$out")"
      rate_ratios[$mode]+=" $(python3 -c "print($(rate_of "$out") / ${now% *})")"
      cpu_ratios[$mode]+=" $(python3 -c "print($(cpu_of "$out") / ${now#* })")"
      lib_connections=$(most "$lib_connections" "$(conns_of "$out")")
      lib_last[$mode]=$out
    done
  done
  line "wrk $threads connection(s) req/s" "$($rounds numbers 0 "${wrk_rates[@]}")"
  line "wrk $threads connection(s) CPU µs a request" "$($rounds numbers 1 "${wrk_cpus[@]}")"
  for mode in sleep poll; do
    # shellcheck disable=SC2086 # the lists are words
    {
      line "clarid-bench $threads thread(s), ${mode}ing, req/s" "$($rounds numbers 0 ${rates[$mode]})"
      line "clarid-bench $threads thread(s), ${mode}ing, CPU µs a request" \
        "$($rounds numbers 1 ${cpus[$mode]})"
      lib_rate_ratio[$mode]=$($rounds numbers 2 ${rate_ratios[$mode]})
      lib_cpu_ratio[$mode]=$($rounds numbers 2 ${cpu_ratios[$mode]})
    }
    line "clarid-bench $threads thread(s), ${mode}ing, last run" "${lib_last[$mode]}"
  done
}
declare -A lib_last=() lib_rate_ratio=() lib_cpu_ratio=()
declare -A rate_wrk_1=() cpu_wrk_1=() rate_wrk_8=() cpu_wrk_8=()
library_table 1 "$REQUESTS"
for mode in sleep poll; do
  rate_wrk_1[$mode]=${lib_rate_ratio[$mode]} cpu_wrk_1[$mode]=${lib_cpu_ratio[$mode]}
done
library_table 8 $((4 * REQUESTS))
for mode in sleep poll; do
  rate_wrk_8[$mode]=${lib_rate_ratio[$mode]} cpu_wrk_8[$mode]=${lib_cpu_ratio[$mode]}
done
connections_8=$lib_connections

# --- one call's own cost, free of the machine's load -------------------------------------
# Instructions (Valgrind's callgrind) and system calls of a sequential call: the
# difference between runs of 2N and N calls, divided by N, so start-up drops out. The
# system calls are counted by perf where it may read the kernel's trace points (they
# include the polls of a receive), else by strace, which slows every call so much that
# an answer is there by the first or second poll.
if [ "$PER_CALL" != 0 ] && command -v valgrind >/dev/null && command -v strace >/dev/null; then
  echo "== one sequential CreateMessage, per call"
  syscall_counter=strace
  perf stat -e raw_syscalls:sys_enter -x, -o /dev/null true 2>/dev/null && syscall_counter=perf
  count_syscalls() {  # CALLS [--poll]
    if [ "$syscall_counter" = perf ]; then
      perf stat -e raw_syscalls:sys_enter -x, -o "$work/perf.txt" \
        "$driver" -n "$1" -t 1 ${2:+"$2"} --url "$lib_url" --token "$token" "$text" >/dev/null
      awk -F, '/raw_syscalls/ {print $1}' "$work/perf.txt"
    else
      strace -f -c -o "$work/strace.txt" \
        "$driver" -n "$1" -t 1 ${2:+"$2"} --url "$lib_url" --token "$token" "$text" >/dev/null
      awk '$NF == "total" {print $4}' "$work/strace.txt"
    fi
  }
  per_call() {  # N [--poll]: prints "INSTRUCTIONS SYSCALLS" per call
    local n=$1 counts=()
    for calls in "$n" $((2 * n)); do
      valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
        "$driver" -n "$calls" -t 1 ${2:+"$2"} --url "$lib_url" --token "$token" "$text" \
        >/dev/null 2>"$work/cg.err"
      counts+=("$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err")")
      counts+=("$(count_syscalls "$calls" ${2:+"$2"})")
    done
    python3 -c "n=$n; c=[int(x) for x in '${counts[*]}'.split()]; print(f'{(c[2]-c[0])/n:.0f} {(c[3]-c[1])/n:.1f}')"
  }
  read -r call_instructions call_syscalls < <(per_call 2000)
  line "clarid-bench instructions per call, sleeping" "$call_instructions"
  line "clarid-bench system calls per call, sleeping ($syscall_counter)" "$call_syscalls"
  read -r call_instructions call_syscalls < <(per_call 2000 --poll)
  line "clarid-bench instructions per call, polling" "$call_instructions"
  line "clarid-bench system calls per call, polling ($syscall_counter)" "$call_syscalls"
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
# Each ratio: the median of the round-by-round ratios, the 25th-75th percentile after it.
echo "== ratios (median, 25th-75th percentile; target in brackets)"
r() { $rounds ratio "$work/$1.json" "$2" "$3"; }
line "push/floor http wall" "$push_floor_http   [<= 1.6]"
line "push/curl http wall" "$push_curl_http   [<= 0.3]"
line "push/Go client http wall" "$push_go_http"
line "push http peak RSS MiB" "$(kib_to_mib "$push_rss")   [<= 4]"
line "push/Go client https wall, lean folder" "$(r lean clarid go)   [<= 1.0]"
line "push/Go client https wall, lean, without OpenSSL's configuration" "$(r lean no-conf go)"
line "push/Go client https wall, Debian's folder" "$(r debian clarid go)   [<= 0.5]"
line "push/curl https wall, Debian's folder" "$(r debian clarid curl)   [<= 0.25]"
if [ "$system_store" = yes ]; then
  line "push/Go client https wall, system's store" "$(r system clarid go)   [<= 0.5]"
  line "push/curl https wall, system's store" "$(r system clarid curl)"
fi
line "push/Go client https wall, bundle alone" "$(r file clarid go)   [<= 0.6]"
line "push/curl https wall, folder alone" "$(r folder clarid curl)   [<= 0.3]"
line "version/nothing wall" "$(r nothing version nothing)   [<= 0.7]"
line "config/nothing wall" "$(r nothing config nothing)   [<= 0.7]"
line "help/nothing wall" "$(r nothing help nothing)   [<= 0.7]"
for mode in sleep poll; do
  line "bench/wrk 1 connection req/s, ${mode}ing" "${rate_wrk_1[$mode]}   [>= 1.0]"
  line "bench/wrk 1 connection CPU a request, ${mode}ing" "${cpu_wrk_1[$mode]}   [<= 1.0]"
  line "bench/wrk 8 connections req/s, ${mode}ing" "${rate_wrk_8[$mode]}   [>= 1.0]"
  line "bench/wrk 8 connections CPU a request, ${mode}ing" "${cpu_wrk_8[$mode]}   [<= 1.0]"
done
line "bench 8 threads connections opened" "$connections_8   [<= 8]"
line "64 MiB push peak RSS / 64 MiB" "$(python3 -c "print(f'{$big_push_rss / 65536:.2f}')")   [<= 1.25]"
hardened=no
if readelf -h "$clarid" | grep -q 'Type: *DYN' && readelf -lW "$clarid" | grep -q GNU_RELRO &&
  readelf -dW "$clarid" | grep -Eq 'BIND_NOW|FLAGS.*NOW'; then
  hardened=yes
fi
line "clarid PIE and full RELRO" "$hardened   [yes]"
line "64 MiB upload peak RSS MiB" "$(kib_to_mib "$big_upload_rss")   [<= 16]"

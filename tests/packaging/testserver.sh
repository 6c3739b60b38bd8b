# Sourced by the packaging tests: start_testserver TESTSERVER OUT [FLAGS...] starts the
# loopback test server in the background, waits (ten seconds at most) for its first line
# "listening HOST:PORT token TOKEN" in the file OUT, and sets server_pid, address and
# token; it ends the calling test when the server does not start.
start_testserver() {
  local program=$1 out=$2 word
  shift 2
  "$program" "$@" >"$out" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q '^listening ' "$out" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  read -r word address _ token <"$out"
  if [[ $word != listening ]]; then
    cat "$out"
    echo "FAIL: the test server did not start"
    exit 1
  fi
}

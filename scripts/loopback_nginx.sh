# nginx on loopback answering as the server would, for the scripts that time clarid
# (bench.sh, compare_builds.sh); sourced, not run.
#
#   start_loopback_nginx FOLDER PROBE_URL SERVER_BLOCK
#
# writes FOLDER/nginx.conf with SERVER_BLOCK as its one server, starts nginx in the
# background (its pid in nginx_pid, for the caller's clean-up) and returns once a POST to
# PROBE_URL is answered; stop_loopback_nginx ends it (nothing when none was started).
nginx_pid=""

# A port on loopback that nothing listens on now.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

start_loopback_nginx() {
  local folder=$1 probe=$2 server=$3
  mkdir -p "$folder/logs"
  cat >"$folder/nginx.conf" <<EOF
daemon off;
master_process on;
worker_processes 4;
pid $folder/nginx.pid;
error_log $folder/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_max_body_size 0;
  client_body_temp_path $folder/body;
  proxy_temp_path $folder/proxy;
  fastcgi_temp_path $folder/fastcgi;
  uwsgi_temp_path $folder/uwsgi;
  scgi_temp_path $folder/scgi;
$server
}
EOF
  nginx -p "$folder" -c "$folder/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null -X POST "$probe" && break
    sleep 0.05
  done
  kill -0 "$nginx_pid" 2>/dev/null || { echo "nginx did not start" >&2; exit 1; }
}

stop_loopback_nginx() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
}

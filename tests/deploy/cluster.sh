# The deployment on loopback, for tests/deploy/cluster-test.sh and bench/deploy.sh to
# source: a Redis primary and its replica, crisp-leaderboard instances on it, and nginx with
# TLS in front of them, each in $work (which the caller makes and removes). Ports are free
# ones picked here. PIN_REDIS, PIN_NGINX and PIN_SERVERS (an array, one core a server)
# pin them with taskset when set.

nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

# The first tool of the deployment that is missing, if any.
cluster_missing() {
  [ -x "$nginx_bin" ] || { echo nginx; return; }
  for tool in redis-server redis-cli openssl python3 curl; do
    command -v "$tool" > /dev/null || { echo "$tool"; return; }
  done
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Runs in the background only (`pin ... &`): the command takes the place of the subshell, so
# that $! is its own pid.
pin() {  # core command...: the command, on the core when one is given
  local core=$1
  shift
  if [ -n "$core" ]; then exec taskset -c "$core" "$@"; else exec "$@"; fi
}

declare -A pid_of
stop_all() {
  local name
  # nginx's master stops its workers on TERM; the rest are killed as a crash would.
  for name in "${!pid_of[@]}"; do
    [[ $name == nginx* ]] && kill -TERM "${pid_of[$name]}" 2> /dev/null && { wait "${pid_of[$name]}" 2> /dev/null || true; }
  done
  for name in "${!pid_of[@]}"; do kill -9 "${pid_of[$name]}" 2> /dev/null || true; done
  for name in "${!pid_of[@]}"; do wait "${pid_of[$name]}" 2> /dev/null || true; done
  pid_of=()
}

# A certificate for localhost and 127.0.0.1, made for this run: $work/cert.pem, $work/key.pem.
make_certificate() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" 2> "$work/openssl.log"
}

start_redis() {  # name port [primary port]: nothing saved to disk, as in the server tests
  local args=(--port "$2" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" --logfile "$work/$1.log")
  [ -n "${3:-}" ] && args+=(--replicaof 127.0.0.1 "$3")
  pin "${PIN_REDIS:-}" redis-server "${args[@]}" &
  pid_of[$1]=$!
  for _ in $(seq 100); do redis-cli -p "$2" ping > /dev/null 2>&1 && return 0; sleep 0.05; done
  echo "redis $1 did not answer on port $2" >&2
  return 1
}

# Until the replica on `port` is in step with its primary.
wait_replica() {
  for _ in $(seq 200); do
    redis-cli -p "$1" info replication | grep -q "master_link_status:up" && return 0
    sleep 0.05
  done
  echo "the replica on port $1 never caught up" >&2
  return 1
}

start_server() {  # index port redis-port [options...]
  local i=$1 port=$2 redis=$3
  shift 3
  pin "${PIN_SERVERS[$i]:-}" "$server" --listen "127.0.0.1:$port" --store redis --redis "127.0.0.1:$redis" \
    --trusted-proxy 127.0.0.1 "$@" > "$work/server-$i.out" 2>&1 &
  pid_of[server$i]=$!
  for _ in $(seq 600); do
    grep -q listening "$work/server-$i.out" && return 0
    kill -0 "${pid_of[server$i]}" 2> /dev/null || break
    sleep 0.05
  done
  echo "crisp-leaderboard $i did not listen on port $port:" >&2
  cat "$work/server-$i.out" >&2
  return 1
}

# nginx in front of the servers on `ports`, TLS on `listen`. RATE and BURST are the
# per-address limit_req (default 10r/s, 20), CONNECTIONS the per-address limit_conn;
# EXTRA_LOCATIONS goes into the server block as it is. NGINX_NAME (default nginx) names
# its pid in pid_of and its files in $work, for more than one.
start_nginx() {  # listen port...
  local listen=$1 name=${NGINX_NAME:-nginx}
  shift
  local upstreams="" p
  for p in "$@"; do upstreams+="    server 127.0.0.1:$p max_fails=1 fail_timeout=5s;"$'\n'; done
  local user=""
  [ "$(id -u)" = 0 ] && user="user root;"
  mkdir -p "$work/$name"
  cat > "$work/$name.conf" << CONF
$user
worker_processes 1;
pid $work/$name.pid;
error_log $work/$name-error.log warn;
events { worker_connections 4096; }
http {
  log_format upstreamed '\$remote_addr \$status \$upstream_addr \$request';
  access_log $work/$name-access.log upstreamed;
  client_body_temp_path $work/$name/body;
  proxy_temp_path $work/$name/proxy;
  fastcgi_temp_path $work/$name/fastcgi;
  uwsgi_temp_path $work/$name/uwsgi;
  scgi_temp_path $work/$name/scgi;
  limit_req_zone \$binary_remote_addr zone=per_address:10m rate=${RATE:-10r/s};
  limit_conn_zone \$binary_remote_addr zone=connections:10m;
  upstream crisp_leaderboard {
$upstreams    keepalive 64;
  }
  server {
    listen 127.0.0.1:$listen ssl;
    server_name localhost;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    client_max_body_size 1k;        # the server's --max-body; a submission takes more below
    client_body_timeout 10s;
    client_header_timeout 10s;
    keepalive_timeout 60s;
    limit_req zone=per_address burst=${BURST:-20} nodelay;
    limit_req_status 429;
    limit_conn connections ${CONNECTIONS:-20};
    limit_conn_status 429;
    proxy_http_version 1.1;
    proxy_set_header Connection "";
    proxy_set_header Host \$host;
    proxy_set_header X-Real-IP \$remote_addr;
    proxy_request_buffering on;
    proxy_next_upstream error timeout;
    proxy_connect_timeout 1s;
    proxy_read_timeout 10s;
    # nginx's own refusals in the API's form: JSON with the reason.
    error_page 413 @too_large;
    error_page 429 @limited;
    error_page 502 504 @lost;
    location @too_large { default_type application/json; return 413 '{"error":"the body is larger than the server takes"}'; }
    location @limited {
      default_type application/json;
      add_header Retry-After 1 always;
      return 429 '{"error":"too many requests or connections from this address"}';
    }
    location @lost {
      default_type application/json;
      return 502 '{"error":"no answer from a leaderboard server: the request may have been taken; sign it again to retry"}';
    }
    location / { default_type application/json; return 404 '{"error":"no such resource"}'; }
${EXTRA_LOCATIONS:-}
    location /v1/ { proxy_pass http://crisp_leaderboard; }
    # A submission may carry its game's replay (the server's --max-replay-body), kept in
    # memory whole and verified by the server before it answers.
    location = /v1/scores {
      client_max_body_size 256k;
      client_body_buffer_size 256k;
      proxy_read_timeout 30s;
      proxy_pass http://crisp_leaderboard;
    }
  }
}
CONF
  pin "${PIN_NGINX:-}" "$nginx_bin" -p "$work/$name" -e "$work/$name-error.log" -c "$work/$name.conf" \
    -g "daemon off;" 2> "$work/$name.err" &
  pid_of[$name]=$!
  for _ in $(seq 100); do
    curl -sf --cacert "$work/cert.pem" "https://localhost:$listen/v1/health" > /dev/null 2>&1 && return 0
    kill -0 "${pid_of[$name]}" 2> /dev/null || break
    sleep 0.05
  done
  echo "nginx did not serve on port $listen:" >&2
  cat "$work/$name.err" "$work/$name-error.log" >&2 2> /dev/null
  return 1
}

#!/usr/bin/env bash
# The leaderboard server on loopback, in one run: submissions a second and the 99th
# percentile latency of submit and rank, with SQLite and with Redis, for tables of 10,000
# and 1,000,000 players (wrk, 2 threads, 32 connections, 5 s each); beside them
# redis-benchmark's own unpipelined ZADD on the same redis-server.
#   bench/leaderboard.sh [BUILD_DIR] [PLAYERS...]    default build/release, 10000 1000000
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000)
server=$build/app/crisp-leaderboard/crisp-leaderboard
for tool in wrk redis-server redis-benchmark redis-cli; do
  command -v $tool > /dev/null || { echo "bench/leaderboard.sh: $tool is missing (scripts/setup installs it)" >&2; exit 2; }
done
[ -x "$server" ] || { echo "bench/leaderboard.sh: build $server first" >&2; exit 2; }

work=$(mktemp -d /tmp/crisp-lb-bench-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; wait "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

redis_port=$(free_port)
redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly no --dir "$work" > "$work/redis.log" &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping > /dev/null 2>&1 && break; sleep 0.05; done

# wrk's summary: requests a second and the 99th percentile.
measure() {  # script players url
  PLAYERS=$2 wrk -t2 -c32 -d5s --latency -s "bench/$1" "$3" > "$work/wrk.out" 2>&1
  local rate p99
  rate=$(awk '/Requests\/sec/ {print $2}' "$work/wrk.out")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.out")
  local errors
  errors=$(awk '/Non-2xx/ {print $5}' "$work/wrk.out")
  echo "$rate $p99 ${errors:-0}"
}

printf '%-7s %9s  %14s %10s  %12s %10s\n' store players submit/s "p99" rank/s "p99"
for store in sqlite redis; do
  for n in "${sizes[@]}"; do
    port=$(free_port)
    args=(--listen "127.0.0.1:$port" --rate-limit 0 --fill "$n")
    if [ $store = sqlite ]; then
      args+=(--store sqlite --db "$work/board-$n.sqlite")
    else
      redis-cli -p "$redis_port" flushall > /dev/null
      args+=(--store redis --redis "127.0.0.1:$redis_port")
    fi
    "$server" "${args[@]}" > "$work/server.out" 2>&1 &
    spid=$!
    pids+=($spid)
    # The fill of a million players takes a while: the timing starts only once the server
    # listens with every player in its table.
    for _ in $(seq 6000); do grep -q listening "$work/server.out" && break; kill -0 $spid 2> /dev/null || break; sleep 0.1; done
    grep -q "filled $n players" "$work/server.out" && grep -q listening "$work/server.out" || {
      echo "bench/leaderboard.sh: the $store server did not fill $n players and listen:" >&2
      cat "$work/server.out" >&2
      exit 1
    }
    if [ $store = redis ]; then
      held=$(redis-cli -p "$redis_port" zcard "crisp:table:{alltime}")
      [ "$held" = "$n" ] || { echo "bench/leaderboard.sh: the all-time table holds $held players, not $n" >&2; exit 1; }
    fi
    read -r srate sp99 serr < <(measure leaderboard_submit.lua "$n" "http://127.0.0.1:$port")
    read -r rrate rp99 rerr < <(measure leaderboard_rank.lua "$n" "http://127.0.0.1:$port")
    printf '%-7s %9s  %14s %10s  %12s %10s\n' $store "$n" "$srate" "$sp99" "$rrate" "$rp99"
    [ "$serr" = 0 ] && [ "$rerr" = 0 ] || echo "        (non-2xx answers: submit $serr, rank $rerr)"
    kill -TERM $spid; wait $spid || true
  done
done

echo
echo "redis-benchmark on the same redis-server (50 connections, no pipelining):"
redis-benchmark -p "$redis_port" -t zadd -n 300000 -c 50 -q | tr '\r' '\n' | grep -i zadd | tail -1

#!/usr/bin/env bash
# The deployment's throughput on loopback: submissions and ranks a second through nginx
# (TLS) for one and for three crisp-leaderboard instances on one Redis primary with a
# replica, and nginx's own rate answering by itself (the floor every figure is measured
# against). Each figure is the median of REPEAT runs (default 3). Both deployments stand
# side by side, one nginx before the first instance and another before all three, and
# their runs take turns, so that whatever else the machine does falls on both alike.
#   bench/deploy.sh [BUILD_DIR] [PLAYERS]    default build/release, 100000
# Cores (taskset): the instances on 4, 5 and 6, nginx on 7 (one worker), the primary on 8,
# the replica on 10, wrk on 9 (one thread, CONNECTIONS kept-alive connections, default 64).
# CORES_SERVERS, CORE_NGINX, CORE_REDIS, CORE_REPLICA and CORE_WRK move them.
#
# The servers run as deployed: the rate limits counted in Redis (set too high to refuse
# anything; RATE_LIMIT=0 turns them off), the client's address from nginx's X-Real-IP, each request signed and sent
# once (bench/leaderboard_load.py sign, bench/leaderboard_signed.lua); nginx's own
# limit_req set out of the way. A run is 5 s after a 1 s warm-up.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
players=${2:-100000}
server=$build/app/crisp-leaderboard/crisp-leaderboard
source tests/deploy/cluster.sh
missing=$(cluster_missing)
[ -z "$missing" ] || { echo "bench/deploy.sh: $missing is missing (scripts/setup installs it)" >&2; exit 2; }
for tool in wrk taskset; do
  command -v $tool > /dev/null || { echo "bench/deploy.sh: $tool is missing" >&2; exit 2; }
done
[ -x "$server" ] || { echo "bench/deploy.sh: build $server first" >&2; exit 2; }

read -r -a cores <<< "${CORES_SERVERS:-4 5 6}"
PIN_NGINX=${CORE_NGINX:-7}
core_redis=${CORE_REDIS:-8}
core_replica=${CORE_REPLICA:-10}
core_wrk=${CORE_WRK:-9}
connections=${CONNECTIONS:-64}
repeat=${REPEAT:-3}
# RATE_LIMIT=0 measures the servers without the shared limits' two counts a request.
rate_limit=${RATE_LIMIT:-1000000000}

work=$(mktemp -d /tmp/crisp-deploy-bench-XXXXXX)
trap 'stop_all; rm -rf "$work"' EXIT

cat > "$work/report.lua" << 'LUA'
done = function(summary, latency, requests)
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status +
    summary.errors.timeout
  io.write(string.format("REPORT %.0f %.2f %d\n", summary.requests / (summary.duration / 1e6),
    latency:percentile(99) / 1000, errors))
end
LUA
cat bench/leaderboard_signed.lua "$work/report.lua" > "$work/signed.lua"
cat > "$work/floor.lua" << 'LUA'
request = function() return wrk.format("GET", "/floor") end
LUA
cat "$work/report.lua" >> "$work/floor.lua"

make_certificate
primary=$(free_port)
replica=$(free_port)
PIN_REDIS=$core_redis start_redis primary "$primary"
PIN_REDIS=$core_replica start_redis replica "$replica" "$primary"
wait_replica "$replica"
one=$(free_port)
three=$(free_port)

sign() {  # kind count out
  rm -rf "$2"
  local kind=()
  [ "$1" = rank ] && kind=(--rank)
  python3 bench/leaderboard_load.py sign --players "$players" --count "$3" --threads 1 --out "$2" "${kind[@]}"
}
# Each core's busy and idle ticks, "cpuN busy idle" a line.
cpu_times() { awk '/^cpu[0-9]/ {print $1, $2 + $3 + $4 + $7 + $8, $5 + $6}' /proc/stat; }
# How busy the run kept the servers' cores (the mean of the first `n`), nginx's, Redis's and
# wrk's, in percent. Pinning does not keep other processes off a core: they count here too.
busy() {  # n
  python3 - "$work/cpu-before" "$work/cpu-after" "$1" "${cores[*]}" "$PIN_NGINX" "$core_redis" "$core_wrk" << 'PY'
import sys
def read(path):
    return {l.split()[0]: tuple(map(int, l.split()[1:])) for l in open(path)}
a, b = read(sys.argv[1]), read(sys.argv[2])
def pct(core):
    key = "cpu" + core
    busy, idle = b[key][0] - a[key][0], b[key][1] - a[key][1]
    return 100.0 * busy / max(1, busy + idle)
servers = sys.argv[4].split()[: int(sys.argv[3])]
print("%.0f %.0f %.0f %.0f" % (sum(map(pct, servers)) / len(servers), pct(sys.argv[5]), pct(sys.argv[6]), pct(sys.argv[7])))
PY
}
once() {  # kind port n: "rate p99 errors busy..." of one 5 s run after a 1 s warm-up
  local script=$work/signed.lua url="https://localhost:$2"
  if [ "$1" = floor ]; then
    script=$work/floor.lua
  else
    sign "$1" "$work/warm" 60000
    SIGNED=$work/warm taskset -c "$core_wrk" wrk -t1 -c"$connections" -d1s -s "$script" "$url" > /dev/null 2>&1
    sign "$1" "$work/run" 400000
  fi
  cpu_times > "$work/cpu-before"
  SIGNED=$work/run taskset -c "$core_wrk" wrk -t1 -c"$connections" -d5s -s "$script" "$url" > "$work/wrk.out" 2>&1
  cpu_times > "$work/cpu-after"
  echo "$(awk '$1 == "REPORT" {print $2, $3, $4}' "$work/wrk.out") $(busy "$3")"
}
median() {
  python3 -c '
import sys, statistics
rows = [l.split() for l in sys.stdin if l.strip()]
print(" ".join(str(statistics.median(float(r[i]) for r in rows)).removesuffix(".0") for i in range(len(rows[0]))))'
}

# Three instances on the primary, the first filling the table; an nginx before the first
# alone and another before all three, on the same core, one of them busy at a time.
ports=()
for i in 0 1 2; do ports+=("$(free_port)"); done
PIN_SERVERS=("${cores[@]}")
start_server 0 "${ports[0]}" "$primary" --rate-limit "$rate_limit" --fill "$players"
start_server 1 "${ports[1]}" "$primary" --rate-limit "$rate_limit"
start_server 2 "${ports[2]}" "$primary" --rate-limit "$rate_limit"
floor_location="    location = /floor { default_type application/json; return 200 '{\"ok\":true}'; }"
RATE=1000000r/s BURST=1000000 CONNECTIONS=60000 EXTRA_LOCATIONS=$floor_location NGINX_NAME=nginx-one \
  start_nginx "$one" "${ports[0]}"
RATE=1000000r/s BURST=1000000 CONNECTIONS=60000 EXTRA_LOCATIONS=$floor_location NGINX_NAME=nginx-three \
  start_nginx "$three" "${ports[@]}"

echo "wrk: 1 thread on core $core_wrk, $connections connections over TLS, 5 s a run, medians of $repeat;" \
  "$players players, --rate-limit $rate_limit; instances on cores ${cores[*]}, nginx on $PIN_NGINX," \
  "Redis on $core_redis (replica $core_replica)"
for ((r = 0; r < repeat; r++)); do
  echo "floor $(once floor "$one" 1)" >> "$work/runs"
  for kind in submit rank; do
    echo "$kind-1 $(once $kind "$one" 1)" >> "$work/runs"
    echo "$kind-3 $(once $kind "$three" 3)" >> "$work/runs"
  done
done
# Every write went to the replica too.
redis-cli -p "$primary" wait 1 2000 > /dev/null
of() { awk -v k="$1" '$1 == k {$1 = ""; print}' "$work/runs" | median; }
read -r frate fp99 ferr _ fnginx _ fwrk < <(of floor)
printf '%-24s %10s %8s %10s %8s   %s\n' "" "submit/s" "p99 ms" "rank/s" "p99 ms" \
  "cores busy (%): servers nginx redis wrk, submit / rank"
printf '%-24s %10s %8s %10s %8s   %s\n' "nginx alone (the floor)" "$frate" "$fp99" "" "" "nginx $fnginx wrk $fwrk"
declare -A rate
for n in 1 3; do
  read -r srate sp99 serr sbusy < <(of submit-$n)
  read -r rrate rp99 rerr rbusy < <(of rank-$n)
  rate[s$n]=$srate
  rate[r$n]=$rrate
  printf '%-24s %10s %8s %10s %8s   %s\n' "$n instance(s)" "$srate" "$sp99" "$rrate" "$rp99" "$sbusy / $rbusy"
  [ "$serr" = 0 ] && [ "$rerr" = 0 ] || echo "  (errors and non-2xx answers: submit $serr, rank $rerr)"
done
python3 -c '
import sys
s1, s3, r1, r3, f = map(float, sys.argv[1:])
print("three against one: submissions x%.2f, ranks x%.2f" % (s3 / s1, r3 / r1))
print("against the floor: submissions %.0f%% (one) %.0f%% (three), ranks %.0f%% (one) %.0f%% (three)" %
      (100 * s1 / f, 100 * s3 / f, 100 * r1 / f, 100 * r3 / f))' \
  "${rate[s1]}" "${rate[s3]}" "${rate[r1]}" "${rate[r3]}" "$frate"

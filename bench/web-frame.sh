#!/usr/bin/env bash
# The web page's frame time against the native game's, on the same software renderer in one
# run: an Xvfb of its own, Mesa's llvmpipe behind both (the page through Chromium's ANGLE on
# the display's desktop GL), both pinned to the same cores with as many llvmpipe threads.
# Prints the native game's mean frame, the page's mean time between frames and the program's
# own work in it (Module.crispFrames), and the ratio page / native. Builds nothing: it wants
# the web build in build/web (scripts/web makes it) and the native build/release.
#   bench/web-frame.sh [menu|play] [low|medium|high|auto]     default: menu low
# RUNS=3 runs both three times over, in turn, and prints each run and the medians.
# SITE (default build/web) names another web build.
# BENCH_CORES (default 4,5), BENCH_DISPLAY (default :91), SECONDS_MEASURED (default 5),
# RENDERER=llvmpipe-headless (headless Chromium on Mesa's EGL, no display for the page) or
# swiftshader (the browser test's renderer) for the page; the native game stays on Xvfb.
# PAGE_VSYNC=1 leaves Chromium's frames paced at 60 a second (by default it draws unpaced,
# as the native game's --no-vsync does, and its compositor thread polls all the while).
set -euo pipefail
cd "$(dirname "$0")/.."
scene=${1:-menu}
quality=${2:-low}
runs=${RUNS:-1}
cores=${BENCH_CORES:-4,5}
display=${BENCH_DISPLAY:-:91}
seconds=${SECONDS_MEASURED:-5}
renderer=${RENDERER:-llvmpipe}
site=${SITE:-build/web}
crisp=build/release/app/crisp/crisp
case $scene in menu | play) ;; *) echo "bench/web-frame.sh: the scene is menu or play, not $scene" >&2; exit 2 ;; esac
[ -f "$site/crisp.wasm" ] || { echo "bench/web-frame.sh: no web build in $site (run scripts/web)" >&2; exit 2; }
[ -x "$crisp" ] || { echo "bench/web-frame.sh: build $crisp first (cmake --preset release)" >&2; exit 2; }
for tool in Xvfb node chromium taskset; do
  command -v $tool > /dev/null || { echo "bench/web-frame.sh: $tool is missing (scripts/setup installs it)" >&2; exit 2; }
done
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

work=$(mktemp -d /tmp/crisp-web-frame-XXXXXX)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2> /dev/null || true; wait "$xvfb" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
pin=(taskset -c "$cores")
threads=$(echo "$cores" | tr ',' '\n' | wc -l)
export LP_NUM_THREADS=${LP_NUM_THREADS:-$threads} DISPLAY=$display SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
socket=/tmp/.X11-unix/X${display#:}
[ ! -e "$socket" ] || { echo "bench/web-frame.sh: the display $display is taken (BENCH_DISPLAY names another)" >&2; exit 2; }
"${pin[@]}" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "$socket" ] && break; sleep 0.1; done
[ -e "$socket" ] || { echo "bench/web-frame.sh: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }

native_args=(--windowed --size 390x844 --quality "$quality" --no-vsync --stats --frames $((seconds * 60)))
if [ "$scene" = menu ]; then
  native_args+=(--scene "Main Menu")
else
  native_args+=(--scene breakfast --press-when-shown TutorialButton)
fi
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "web-frame: $scene at quality $quality, 390x844, cores $cores, LP_NUM_THREADS=$LP_NUM_THREADS, page on $renderer${PAGE_VSYNC:+, paced}"
: > "$work/native" && : > "$work/work" && : > "$work/interval"
for i in $(seq "$runs"); do
  out=$("${pin[@]}" "$crisp" --userdir "$work/user$i" "${native_args[@]}" 2> /dev/null)
  native=$(echo "$out" | grep '^stats ' | field mean_ms)
  [ -n "$native" ] || { echo "bench/web-frame.sh: the native game printed no figures:" >&2; echo "$out" >&2; exit 1; }
  page=$("${pin[@]}" node tests/web/frame-bench.mjs --renderer "$renderer" --scene "$scene" --quality "$quality" \
    --seconds "$seconds" --site "$site" ${PAGE_VSYNC:+--vsync})
  [ "$i" -gt 1 ] || echo "$page" | grep -E '^(renderer|page:)'
  line=$(echo "$page" | grep '^page .*frames=')
  pwork=$(echo "$line" | field work_ms)
  pinterval=$(echo "$line" | field interval_ms)
  printf 'run %d: native %.2f ms a frame; page %.2f ms between frames (work %.2f ms); ratio %s\n' \
    "$i" "$native" "$pinterval" "$pwork" "$(ratio "$pinterval" "$native")"
  echo "$native" >> "$work/native" && echo "$pwork" >> "$work/work" && echo "$pinterval" >> "$work/interval"
done
if [ "$runs" -gt 1 ]; then
  native=$(median < "$work/native") && pwork=$(median < "$work/work") && pinterval=$(median < "$work/interval")
  printf 'median of %d: native %.2f ms a frame; page %.2f ms between frames (work %.2f ms); ratio %s\n' \
    "$runs" "$native" "$pinterval" "$pwork" "$(ratio "$pinterval" "$native")"
fi

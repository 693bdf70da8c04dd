#!/usr/bin/env bash
# The real runner at the shore as a person plays it, on two pinned cores: a new game (Classic chosen with a click), half
# a minute standing still, then a cast every 20 to 30 seconds (Space held through the swing and let go in its forward
# sweep, the lure left to sink for 10 to 17 seconds, then reeled in for 6), for as long as asked. It counts the
# "Thinning." lines of the debug output: the one the save loader writes as the world opens (its thinning of a loaded
# game), the ones written while standing still and the ones written while casting; and the CPU the runner and the X
# server took while standing still and while casting, in cores. Then, cast by cast, the thinnings between it and the
# next cast and how many seconds after the cast the first of them came (a frame rate that dips as the lure sinks shows
# as thinnings some seconds after each cast). SHORE_KEEP=<folder> keeps the runner's debug output and console there.
#
# Usage: bench/window/shore_casts.sh [seconds of casting (600)] [cores (the last two this shell may use)]
# Needs the built game (build/bin, or BUILD_DIR) and Xvfb and xdotool (scripts/setup --bench). The X server is pinned to
# the same cores as the runner, since the swap waits for it. Not a test: nothing here passes or fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
seconds=${1:-600}
cores=${2:-$(python3 -c 'import os; c = sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')}
for t in Xvfb xdotool taskset; do command -v $t >/dev/null || { echo "shore_casts: $t is missing" >&2; exit 1; }; done
[ -x "$build/bin/brinemoor" ] && [ -f "$build/bin/data.win" ] || { echo "shore_casts: build the game first" >&2; exit 1; }

out=$(mktemp -d)
disp=:$((300 + RANDOM % 600))
taskset -c "$cores" Xvfb "$disp" -screen 0 1280x800x24 >/dev/null 2>&1 &
xpid=$!
gpid=
watch=
keep() { [ -n "${SHORE_KEEP:-}" ] && mkdir -p "$SHORE_KEEP" && cp "$out"/*.txt "$SHORE_KEEP"/ 2>/dev/null; true; }
trap 'kill $watch $gpid $xpid 2>/dev/null; wait 2>/dev/null; keep; rm -rf "$out"' EXIT
sleep 1
export DISPLAY=$disp SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$out/save
echo "cores $cores; load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
taskset -c "$cores" "$build/bin/brinemoor" -game "$build/bin/data.win" -debugoutput "$out/debug.txt" \
  >"$out/console.txt" 2>&1 &
gpid=$!

thinnings() { grep -c '^Thinning\.' "$out/debug.txt" 2>/dev/null || true; }
# The clock (to the tenth of a second) at every thinning, as they come.
(
  seen=0
  while sleep 0.1; do
    now=$(thinnings)
    while ((${now:-0} > seen)); do
      seen=$((seen + 1))
      date +%s.%N | cut -c1-12 >>"$out/thinned.txt"
    done
  done
) &
watch=$!
# Clock ticks of CPU the runner and the X server have used.
ticks() { awk '{ s += $14 + $15 } END { print s }' "/proc/$gpid/stat" "/proc/$xpid/stat"; }
hz=$(getconf CLK_TCK)
busy() { echo "scale=2; ($2 - $1) / $hz / $3" | bc; }
alive() { kill -0 "$gpid" 2>/dev/null || { echo "shore_casts: the game ended; see $out/console.txt" >&2; exit 1; }; }

# The mode menu of a new game: Classic, the left card, at (440, 360) in the 1280 x 720 window.
win=$(xdotool search --sync --name Brinemoor | head -1)
sleep 14
alive
xdotool mousemove --window "$win" 440 360 click 1
sleep 0.5
xdotool mousemove --window "$win" 1200 60
sleep 5
start=$(thinnings)

t0=$(ticks)
sleep 30
alive
still=$(busy "$t0" "$(ticks)" 30)
standing=$(($(thinnings) - start))

casts=0
t0=$(ticks)
began=$(date +%s)
while (($(date +%s) - began < seconds)); do
  alive
  xdotool keydown space
  sleep "0.$((60 + RANDOM % 20))"
  xdotool keyup space
  casts=$((casts + 1))
  date +%s.%N | cut -c1-12 >>"$out/casts.txt"
  sleep $((10 + RANDOM % 8))
  xdotool keydown space
  sleep 6
  xdotool keyup space
  sleep $((2 + RANDOM % 4))
done
took=$(($(date +%s) - began))
casting=$(busy "$t0" "$(ticks)" "$took")
echo "before the first cast (the world opening, its save loader thinning once, and the mode menu): $start Thinning."
echo "standing still 30 s: $standing Thinning., $still cores busy (runner and X server)"
echo "casting $took s ($casts casts): $(($(thinnings) - start - standing)) Thinning., $casting cores busy"
# Each cast's thinnings, up to the next cast.
sleep 0.3
awk 'NR == FNR { cast[++n] = $1; next } { t[++m] = $1 }
  END {
    for (c = 1; c <= n; c++) {
      k = 0; first = -1
      for (i = 1; i <= m; i++)
        if (t[i] >= cast[c] && (c == n || t[i] < cast[c + 1])) { if (!k) first = t[i] - cast[c]; k++ }
      if (k) printf "cast %d: %d Thinning., the first %.1f s after it\n", c, k, first
    }
  }' "$out/casts.txt" "$out/thinned.txt" 2>/dev/null || true
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"

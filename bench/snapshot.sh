#!/usr/bin/env bash
# Times KeloDrop's snapshot mode (start, window, PNG, exit) against a bare Qt
# program that pictures a comparable window, alternately in the same run, and
# prints both medians and their ratio. The goal is KeloDrop at most 1.5x the
# bare program. A measurement, never a pass/fail test.
#   bench/snapshot.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-30}
cmake -S "$root" -B "$build" -G Ninja -DKELO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target KeloDrop bare_snapshot >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
kelo="env -u DISPLAY -u WAYLAND_DISPLAY KELO_DROP_SNAPSHOT=$out/kelo.png $build/KeloDrop/KeloDrop"
bare="env -u DISPLAY -u WAYLAND_DISPLAY $build/bench/bare_snapshot $out/bare.png"

report() { # KELO_MS BARE_MS
  awk -v k="$1" -v b="$2" 'BEGIN { printf "KeloDrop snapshot  median %.1f ms\nbare Qt snapshot   median %.1f ms\nratio              %.2fx (goal <= 1.5x)\n", k, b, k / b }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 3 --runs "$runs" --export-json "$out/times.json" "$kelo" "$bare" >/dev/null
  medians=$(grep -o '"median": *[0-9.e-]*' "$out/times.json" | awk '{ print $2 * 1000 }')
  report $(echo "$medians" | sed -n 1p) $(echo "$medians" | sed -n 2p)
  exit 0
fi

# No hyperfine: one warm-up each, then both in turn so that load on the
# machine falls on both alike.
$kelo; $bare 2>/dev/null
: >"$out/kelo.ms"; : >"$out/bare.ms"
for _ in $(seq "$runs"); do
  for which in kelo bare; do
    cmd=${!which}
    start=$(date +%s%N)
    $cmd 2>/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000)) >>"$out/$which.ms"
  done
done
report "$(median <"$out/kelo.ms" | awk '{ print $1 / 1000 }')" "$(median <"$out/bare.ms" | awk '{ print $1 / 1000 }')"

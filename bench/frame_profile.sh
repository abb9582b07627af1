#!/usr/bin/env bash
# Instruction counts of the measured battle frames (MeasuredTick) under callgrind, with the
# inclusive share of the functions named after the filter, per frame. Instruction counts do not
# move with the machine's load, unlike the bench's times.
#   bench/frame_profile.sh BUILD_DIR FILTER [FUNCTION_PATTERN ...]
#   bench/frame_profile.sh build 'BM_BattleFrameWithHud/hud:1' 'UISystem::LateFrame' 'UISystem::PreUpdate'
set -euo pipefail
build=${1:?build folder}
filter=${2:?benchmark filter}
shift 2
out=$(mktemp -d /tmp/korvane-frame-profile-XXXXXX)
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" --toggle-collect='*MeasuredTick*' \
  "$build/bench/korvane_bench" --benchmark_filter="$filter" >"$out/bench.txt" 2>"$out/valgrind.txt"
frames=$(grep -oE 'Iterations: *[0-9]+|[[:space:]]1500[[:space:]]' "$out/bench.txt" | head -1 | grep -oE '[0-9]+' || true)
frames=${frames:-1500}
callgrind_annotate --inclusive=yes --threshold=100 "$out/cg.out" >"$out/inclusive.txt" 2>/dev/null
total=$(grep -m1 -E '^ *[0-9,]+ +\(100.0%\) +PROGRAM TOTALS' "$out/inclusive.txt" | awk '{gsub(",", "", $1); print $1}')
echo "frames $frames, instructions per frame $((total / frames))"
for pattern in "$@"; do
  line=$(grep -m1 -F "$pattern" "$out/inclusive.txt" || true)
  [ -z "$line" ] && { echo "$pattern: not seen"; continue; }
  ir=$(echo "$line" | awk '{gsub(",", "", $1); print $1}')
  awk -v p="$pattern" -v ir="$ir" -v t="$total" -v f="$frames" \
    'BEGIN { printf "%s: %d per frame, %.2f %%\n", p, ir / f, 100 * ir / t }'
done
echo "profile: $out/cg.out"

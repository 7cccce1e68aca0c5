#!/usr/bin/env bash
# Builds and runs every benchmark, then prints each goal's figure beside its
# baseline from the same run (for the program's load and save: the sum of the
# pauses they must make) and the goal (scripts/bench_summary.py).
# The frame codec is counted in instructions under callgrind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
shopt -s nullglob
for b in build/default/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "=== $name"
  "$b" --benchmark_counters_tabular=true --benchmark_repetitions=3 --benchmark_out="$out/$name.json" \
    --benchmark_out_format=json
done
echo
bash scripts/bench_codec_callgrind.sh | tee "$out/codec.txt"
echo
python3 scripts/bench_summary.py "$out"

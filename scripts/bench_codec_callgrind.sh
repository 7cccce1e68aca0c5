#!/usr/bin/env bash
# Counts the instructions per message byte of the frame codec: each counted
# benchmark run (fixed iteration count) goes once under callgrind, collecting
# only inside the benchmark function, and its total is divided by the bytes
# it handled. Usage: bench_codec_callgrind.sh [path/to/bench_frame_codec]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/default/bench/bench_frame_codec}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
goal=10
printf '%-34s %14s %8s\n' "frame codec (callgrind)" "instr/byte" "goal"
for fn in Encode Decode DecodeByte; do
  for all7e in 0 1; do
    name="BM_${fn}/bytes:1024/all_7e:${all7e}/iterations:[0-9]+\$"
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect="*BM_${fn}(*" \
      "$bench" --benchmark_filter="^${name}" --benchmark_format=json >"$out/json" 2>"$out/log"
    iters=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"]; print(b[0]["iterations"])' "$out/json")
    ir=$(callgrind_annotate "$out/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",","",$1); print $1}')
    label="${fn} random 1024 B"
    g=$goal
    if [ "$all7e" = 1 ]; then
      label="${fn} all-0x7E 1024 B"
      g="-"
    fi
    if [ "$fn" = DecodeByte ]; then g="-"; fi
    python3 -c 'import sys; ir,it=int(sys.argv[1]),int(sys.argv[2]); print("%-34s %14.2f %8s" % (sys.argv[3], ir/(it*1024), sys.argv[4]))' "$ir" "$iters" "$label" "$g"
  done
done

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the default build, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, again under
# ThreadSanitizer (a clang build that also makes the thread-safety analysis an
# error, so a member read without its lock does not compile), then each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

export TZ=Europe/Berlin
export LANG=de_DE.UTF-8
export LC_ALL=de_DE.UTF-8
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp
# Every test also gets its own temporary HOME and XDG folders from the test
# main; this outer one keeps stray writes out of the real home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

step() { echo; echo "=== $*"; }

step "default build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
step "tests"
ctest --preset default -j "$jobs" | tee "$scratch/ctest-default.log"

step "asan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
step "tests under asan+ubsan"
ctest --preset asan -j "$jobs" | tee "$scratch/ctest-asan.log"

step "tsan build (with -Wthread-safety -Werror)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
step "tests under tsan"
ctest --preset tsan -j "$jobs" | tee "$scratch/ctest-tsan.log"

step "fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
step "fuzzing each target for ${fuzz_seconds}s"
shopt -s nullglob
targets=(build/fuzz/fuzz/fuzz_*)
pids=()
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$scratch/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for d in fuzz/*/seeds/"${name#fuzz_}"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  "$t" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" "${seeds[@]}" \
    >"$scratch/$name.log" 2>&1 &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz $name: $(grep -Eo 'Done [0-9]+ runs.*' "$scratch/$name.log" | tail -1 || true)"
  else
    echo "fuzz $name: FAILED"; tail -40 "$scratch/$name.log"; failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
total=0
for log in "$scratch"/ctest-*.log; do
  n=$(grep -Eo 'tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
  total=$((total + ${n:-0}))
done
fuzzed=${#pids[@]}
echo
echo "tests: $((total + fuzzed)) passed, 0 failed"

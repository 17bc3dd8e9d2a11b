#!/usr/bin/env bash
# Runs the fuzzers of a fuzz build, each for SECONDS (20 by default), from its corpus
# BUILD_DIR/fuzz/corpus/<target>/ (where new inputs are kept), the hand-written seeds in
# fuzz/seeds/<target>/ and those the build made from the data tree in
# BUILD_DIR/fuzz/seeds/<target>/. Inputs may be as long as the largest seed. Any sanitizer
# report or crash stops the run and fails; each target prints its executions, executions a
# second and coverage, and BUILD_DIR/fuzz/summary.txt keeps them.
# usage: scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]
#   FUZZ_FORK=N runs N fuzzing processes per target (libFuzzer's -fork), for long runs.
#   FUZZ_PARALLEL=1 runs the targets at once, one process each, rather than one after another.
set -euo pipefail
build=$1
seconds=${2:-20}
shift $(( $# > 1 ? 2 : 1 ))
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for fuzzer in "$build"/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] && [ -f "$fuzzer" ] && targets+=("$(basename "$fuzzer")")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzzers in $build/fuzz (configure with -DBD_FUZZ=ON)" >&2; exit 1; }

# A path in a sanitizer's options, which split at blanks and colons: in quotes (double ones,
# unless the path holds one).
sanitizer_path() {
  case $1 in
    *\"*) printf "'%s'" "$1" ;;
    *) printf '"%s"' "$1" ;;
  esac
}

summary="$build/fuzz/summary.txt"
: >"$summary"
# One target's run; its summary line goes to BUILD_DIR/fuzz/<target>.summary.
run_target() {
  local name=$1
  rm -f "$build/fuzz/$name.summary"
  fuzzer="$build/fuzz/$name"
  [ -x "$fuzzer" ] || { echo "no fuzzer $fuzzer" >&2; exit 1; }
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # New inputs go to the first folder; the seed folders are only read, so a seed the build
  # makes anew is always read as it is now.
  dirs=("$corpus")
  largest=4096
  for seeds in "$root/fuzz/seeds/$name" "$build/fuzz/seeds/$name"; do
    [ -d "$seeds" ] || continue
    dirs+=("$seeds")
    for f in "$seeds"/*; do
      size=$(stat -c %s "$f")
      [ "$size" -gt "$largest" ] && largest=$size
    done
  done
  fork=()
  [ -n "${FUZZ_FORK:-}" ] && fork=(-fork="$FUZZ_FORK" -ignore_crashes=0)
  echo "-- $name for ${seconds}s (inputs up to $largest bytes)"
  log="$build/fuzz/$name.log"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$(sanitizer_path "$root/tests/lsan.supp")" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$fuzzer" -max_total_time="$seconds" -max_len="$largest" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/$name-" "${fork[@]}" "${dirs[@]}" 2>"$log" ||
    { tail -n 60 "$log"; echo "== $name found a fault: the input is $build/fuzz/$name-*" >&2; exit 1; }
  runs=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$log" | tail -n 1)
  rate=$(awk '/stat::average_exec_per_sec:/ { print $2 }' "$log" | tail -n 1)
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
  line="$name: ${runs:-?} runs in ${seconds} s, ${rate:-?} exec/s, ${cov:-no coverage line}, corpus $(ls "$corpus" | wc -l) files"
  echo "$line"
  echo "$line" >"$build/fuzz/$name.summary"
}

status=0
if [ -n "${FUZZ_PARALLEL:-}" ]; then
  pids=()
  for name in "${targets[@]}"; do
    run_target "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
else
  for name in "${targets[@]}"; do
    run_target "$name" || { status=1; break; }
  done
fi
for name in "${targets[@]}"; do
  [ -f "$build/fuzz/$name.summary" ] && cat "$build/fuzz/$name.summary" >>"$summary"
done
exit $status

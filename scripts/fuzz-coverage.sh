#!/usr/bin/env bash
# Line coverage of src/ reached by the fuzzers' corpora: builds the fuzzers again with
# clang's source coverage in COV_DIR, replays each corpus of FUZZ_DIR (what scripts/fuzz.sh
# kept, and the seeds) once, and reports per target and for all of them together.
# usage: scripts/fuzz-coverage.sh [FUZZ_DIR] [COV_DIR]    (build-fuzz and build-fuzzcov)
# The reports land in COV_DIR/coverage/: <target>.txt, all.txt and summary.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$(cd "${1:-$root/build-fuzz}" && pwd)
cov=${2:-$root/build-fuzzcov}
shopt -s nullglob

if ! command -v llvm-cov-14 >/dev/null || ! command -v llvm-profdata-14 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends llvm-14
fi

CXX=clang++ cmake -S "$root" -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_FUZZ=ON \
  -DBD_TESTS=OFF "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" >/dev/null
ninja -C "$cov" -j"${JOBS:-6}" >/dev/null

out="$cov/coverage"
rm -rf "$out"
mkdir -p "$out/raw"
sources=("$root"/src/*.cpp "$root"/src/SDL_mxf/*.cpp)
objects=()
: >"$out/summary.txt"
for fuzzer in "$cov"/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  dirs=()
  for d in "$fuzz/fuzz/corpus/$name" "$fuzz/fuzz/seeds/$name" "$root/fuzz/seeds/$name"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  [ ${#dirs[@]} -gt 0 ] || continue
  # -runs=0: every input of the corpora once, then stop; no input is cut short.
  LLVM_PROFILE_FILE="$out/raw/$name-%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$fuzzer" -runs=0 -max_len=4000000 -timeout=60 "${dirs[@]}" >"$out/$name.run.log" 2>&1
  llvm-profdata-14 merge -sparse "$out/raw/$name"-*.profraw -o "$out/$name.profdata"
  llvm-cov-14 report "$fuzzer" -instr-profile="$out/$name.profdata" "${sources[@]}" >"$out/$name.txt"
  objects+=(-object "$fuzzer")
done
llvm-profdata-14 merge -sparse "$out"/raw/*.profraw -o "$out/all.profdata"
first=${objects[1]}
llvm-cov-14 report "$first" "${objects[@]:2}" -instr-profile="$out/all.profdata" "${sources[@]}" \
  >"$out/all.txt"

# Lines are columns NF-5 (lines) and NF-4 (missed) of llvm-cov's table, which ends with
# three columns of branches. A file a target does not link counts as not reached.
total=$(awk '/^TOTAL/ { print $(NF-5) }' "$out/all.txt")
src_names=$(for f in "${sources[@]}"; do basename "$f"; done | tr '\n' ' ')
for report in "$out"/fuzz_*.txt; do
  name=$(basename "$report" .txt)
  inputs=$(awk '/files found in/ { n += $2 } END { print n + 0 }' "$out/$name.run.log")
  # llvm-cov names files from their common folder, and a target that links none of src/
  # lists its own files instead: only the names of src/'s files count.
  awk -v name="$name" -v total="$total" -v inputs="${inputs:-?}" -v src="$src_names" '
    /\.cpp/ && NF > 10 && $1 !~ /^(tools|fuzz)\// {
                          f = $1; b = f; sub(/.*\//, "", b); if (index(" " src " ", " " b " ") == 0) next
                          l = $(NF-5); m = $(NF-4)
                          files = files sprintf(" %s %.1f%%", f, 100 * (l - m) / l); hit += l - m }
    END { printf "%s: %s inputs, src/ lines %d of %d (%.1f%%);%s\n", name, inputs, hit, total,
          100 * hit / total, files }' "$report"
done | tee -a "$out/summary.txt"
echo "all targets together:" | tee -a "$out/summary.txt"
sed "s|$root/||" "$out/all.txt" | tee -a "$out/summary.txt"

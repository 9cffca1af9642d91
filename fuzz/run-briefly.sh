#!/bin/sh
# Builds the workbook and rowset fuzz targets with clang in their own build folder
# ($1, default /work/build-fuzz) and runs each for a short while from the
# seeds in fuzz/corpus: fuzz_xlsx and fuzz_xls read whole files, fuzz_xls95
# what the Excel 95 helper writes, fuzz_rowset XML rowsets. Exits non-zero
# when a fuzzer finds a crash.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-/work/build-fuzz}
# A fixed seed and a fixed number of runs make the check repeatable: the same
# sources give the same verdict in CI as they did here. Raise FUZZ_RUNS, or
# set FUZZ_SEED=0 (a random seed), to search further by hand.
runs=${FUZZ_RUNS:-30000}
seed=${FUZZ_SEED:-1}
seconds=${FUZZ_SECONDS:-300}

cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build.configure.log" 2>&1 || {
  cat "$build.configure.log"; exit 2; }
cmake --build "$build" --target fuzz_xlsx fuzz_xls fuzz_xls95 fuzz_rowset

status=0
for kind in xlsx xls xls95 rowset; do
  work="$build/run-$kind"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$here/corpus/$kind/"* "$work/corpus/"
  echo "== fuzz_$kind: $runs runs, seed $seed"
  # The whole file is read per input; 1 MiB inputs keep runs fast.
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      "$build/bin/fuzz_$kind" -runs="$runs" -seed="$seed" -max_total_time="$seconds" -max_len=1048576 -rss_limit_mb=4096 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1; then
    echo "fuzz_$kind found a problem:"; tail -40 "$work/log.txt"
    ls -l "$work/artifacts"
    status=1
  else
    tail -3 "$work/log.txt"
  fi
done
exit $status

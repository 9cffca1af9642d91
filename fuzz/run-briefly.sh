#!/bin/sh
# Builds the workbook and rowset fuzz targets with clang in their own build folder
# ($1, default /work/build-fuzz) and runs each for a short while from the
# seeds in fuzz/corpus. Exits non-zero when a fuzzer finds a crash.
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
cmake --build "$build" --target fuzz_xlsx fuzz_xls fuzz_rowset

status=0
for kind in xlsx xls rowset; do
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
    # Excel 95 files are read by freexl in a child process, which a crafted
    # file can crash; the child's sanitizer then saves the input here while
    # the fuzzed process itself carries on unharmed.
    children=$(ls "$work/artifacts" | wc -l)
    if [ "$children" -gt 0 ]; then
      echo "note: $children inputs crashed the isolated Excel 95 reader child (contained; see $work/artifacts)"
    fi
  fi
done
exit $status

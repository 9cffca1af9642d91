#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once in the normal
# build, once with AddressSanitizer and UndefinedBehaviorSanitizer.
# PostgreSQL tests use WSSGQ_TEST_PG_URL; without it a throwaway cluster is
# started here and stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=$(nproc)
started_pg=""
cleanup() {
  if [ -n "$started_pg" ]; then bash scripts/pg-cluster.sh stop "$started_pg" >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT

if [ -z "${WSSGQ_TEST_PG_URL:-}" ]; then
  started_pg=$(mktemp -d /tmp/wssgq-pg.XXXXXX)
  WSSGQ_TEST_PG_URL=$(bash scripts/pg-cluster.sh start "$started_pg")
  export WSSGQ_TEST_PG_URL
fi

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DWSSGQ_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DWSSGQ_SANITIZE=ON
if [ -x fuzz/run-briefly.sh ]; then
  # The fuzz script writes its configure log beside its build folder: keep
  # both inside the ignored build-fuzz/.
  mkdir -p build-fuzz
  bash fuzz/run-briefly.sh build-fuzz/tree
fi

#!/usr/bin/env bash
# Installs what is missing, builds and launches the app on the embedded
# default store (created with demo data on first start).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/wssgq-host "$@"

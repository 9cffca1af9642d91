#!/usr/bin/env bash
# The installed program on its own: `cmake --install` into a scratch prefix
# and the Debian package unpacked into a scratch root each start without the
# build folder (no LD_LIBRARY_PATH, no WSSGQ_MODULE): init --demo, a call,
# the window on the offscreen platform; the package's menu entry and its
# dependencies (run-time packages only).
# Usage: tst_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d /tmp/wssgq-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset LD_LIBRARY_PATH WSSGQ_MODULE WSSGQ_HOST_LIB_DIR
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Runs the host at $1/bin (a prefix) from a folder of its own.
check_prefix() {
  local prefix=$1 label=$2 db="$scratch/$2.db"
  [ -x "$prefix/bin/wssgq-host" ] || fail "$label: no bin/wssgq-host"
  [ -f "$prefix/lib/wssgq/libwssgq.so" ] || fail "$label: no lib/wssgq/libwssgq.so"
  [ -x "$prefix/libexec/wssgq/wssgq-xls95" ] || fail "$label: no libexec/wssgq/wssgq-xls95"
  grep -qx 'Name=非标证券化投资' "$prefix/share/applications/wssgq.desktop" || fail "$label: menu entry"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/wssgq.svg" ] || fail "$label: icon"
  (cd "$scratch" && "$prefix/bin/wssgq-host" --db "$db" init --demo >/dev/null) || fail "$label: init --demo"
  local answer
  answer=$(cd "$scratch" && "$prefix/bin/wssgq-host" --db "$db" --user 1 call Get_UserBooks "<Param/>") \
    || fail "$label: call"
  case $answer in *1000*) ;; *) fail "$label: the demo books are not answered" ;; esac
  (cd "$scratch" && QT_QPA_PLATFORM=offscreen "$prefix/bin/wssgq-host" --db "$db" --quit-after-start) \
    || fail "$label: offscreen start"
  # No library of ours is found from the build folder.
  if ldd "$prefix/bin/wssgq-host" | grep -q "$build"; then fail "$label: links the build folder"; fi
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_prefix "$scratch/prefix" prefix

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
deb=$(ls "$scratch"/package/wssgq_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *-dev*|*cmake*|*gcc\ *|*g++*) fail "package depends on build tools: $depends" ;; esac
for p in libqt6widgets6 libqt6charts6 libqt6sql6-sqlite libqt6sql6-psql libzip4 libpugixml1v5; do
  case $depends in *"$p"*) ;; *) fail "package does not depend on $p: $depends" ;; esac
done
dpkg-deb -x "$deb" "$scratch/root"
check_prefix "$scratch/root/usr" package
echo "PASS: installed prefix and Debian package start on their own"

#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  qt6-charts-dev          # the quote chart (行情走势)
  qt6-translations-l10n   # Qt's own dialogs and menus in Simplified Chinese
  libgl-dev
  fonts-wqy-microhei fonts-noto-cjk
  libzip-dev zipcmp zipmerge ziptool
  libpugixml-dev
  libfreexl-dev
  libxlsxwriter-dev
  sqlite3 libsqlite3-dev
  postgresql postgresql-client
  iproute2                # ss: pg-cluster.sh looks for a free port
  libreoffice-calc-nogui
  python3-openpyxl
  clang-14 libclang-rt-14-dev
  xvfb xauth
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

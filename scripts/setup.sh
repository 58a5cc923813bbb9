#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing (with sudo unless root).
# Usage: scripts/setup.sh [--no-qt]
set -euo pipefail

PACKAGES=(build-essential cmake ninja-build pkg-config libicu-dev libsqlite3-dev libpq-dev libgtest-dev libgmock-dev
  libbenchmark-dev clang-format clang libclang-rt-14-dev)
# The server of the PostgreSQL source tests (they start one of their own; skipped without it).
PACKAGES+=(postgresql)
# qt6-charts-dev needs the OpenGL module's CMake files, which it does not depend on.
QT_PACKAGES=(qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
  libgl-dev fonts-dejavu-core)
if [[ "${1:-}" != "--no-qt" ]]; then PACKAGES+=("${QT_PACKAGES[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Sets up, builds and starts the wizard; arguments go to the wizard (a purchase file, say).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/Wizard/solvane "$@"

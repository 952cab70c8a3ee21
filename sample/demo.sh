#!/usr/bin/env bash
# Builds powerscreen to read the bundled sample export and runs it (press
# Enter to end). Run as root it first installs what the build lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/packages.sh
need_packages demo cmake g++ libfast-float-dev
echo "demo: building powerscreen to read sample/C/Users/Zemlor/Desktop/s1.csv (build/demo)" >&2
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" >/dev/null
echo "demo: running build/demo/powerscreen" >&2
exec build/demo/powerscreen

#!/usr/bin/env bash
# Sets everything up, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/pultrion "$@"

#!/usr/bin/env bash
# Builds the release engine and starts it. Build messages go to standard
# error so that standard output carries only what the engine prints.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j"$(nproc)" --target vossik >&2
exec build/vossik

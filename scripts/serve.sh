#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves a folder on http://127.0.0.1:PORT/ (8080 unless PORT is set) with the
# headers that the WebAssembly engine's pages need (web/serve.mjs).
#
#   scripts/serve.sh [FOLDER]        # the built page, build-site/, by default
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
exec node "$here/web/serve.mjs" "${1:-$here/build-site}" "${PORT:-8080}"

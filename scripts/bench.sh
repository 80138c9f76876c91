#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the release engine and its microbenchmarks and prints the speed
# figures (see scripts/bench.py for the sections).
#
#   scripts/bench.sh [--peers] [--against ENGINE] [--hash MB] [--depth N] [--runs N] [--only SECTIONS] [--peer-rounds N] [--build DIR]
#
# --peers also measures the UCI engines packaged as glaurung, toga2 and
# ethereal-chess, installing the missing ones with apt-get (needs root).
# --against ENGINE times another build of the engine against this one at a
# fixed depth (Hash 16, or --hash MB): the searches must agree node for node.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
args=()
peers=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --peers) peers=1; args+=("$1"); shift ;;
    --depth|--runs|--only|--movetime|--peer-rounds|--against|--hash) args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--peers] [--against ENGINE] [--hash MB] [--depth N] [--runs N] [--only SECTIONS] [--movetime MS] [--peer-rounds N] [--build DIR]" >&2
       exit 2 ;;
  esac
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target vossik >/dev/null
micro=()
if cmake --build "$build" -j"$(nproc)" --target vossik_micro >/dev/null 2>&1; then
  micro=(--micro "$build/bench/vossik_micro")
fi

if [ "$peers" = 1 ]; then
  missing=()
  for p in glaurung toga2 ethereal-chess; do
    [ -x "/usr/games/$p" ] || [ -x "/usr/bin/$p" ] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing ${missing[*]}" >&2
    apt-get update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null
  fi
fi

exec python3 scripts/bench.py --engine "$build/vossik" "${micro[@]}" "${args[@]}"

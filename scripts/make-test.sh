#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The top-level Makefile as a distributed testing framework's worker uses it.
# In a clean copy of the checkout (the files git tracks or would, as they stand,
# none of them executable):
#   - `make EXE=<name>` builds the release engine and leaves it at ./<name>,
#     with the default compiler and with CXX=g++, each build with the
#     compiler it names (the .comment section the compilers write);
#   - `<name> bench`, with standard input at its end, exits 0 and its last line
#     is "<nodes> nodes <nps> nps", with the same nodes from both builds;
#   - `make test` runs the README's test command (scripts/test.sh), and
#     `make clean` takes the builds and the engine away.
#
#   scripts/make-test.sh
#
# Needs make, CMake, g++ and (for the default build, as CI has it) clang++.
# Takes about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z --cached --others --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
  tar -xf - -C "$copy"
# As a worker unpacks the source archive: without the files' modes.
find "$copy" -type f -exec chmod a-x {} +

# The last line of `<engine> bench`, checked; prints its node count.
bench_nodes() {
  local out last
  out=$("$1" bench </dev/null) || { echo "$1 bench did not exit with status 0" >&2; exit 1; }
  last=${out##*$'\n'}
  [[ $last =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] ||
    { echo "the last line of $1 bench is not '<nodes> nodes <nps> nps': $last" >&2; exit 1; }
  echo "${BASH_REMATCH[1]}"
}

# Whether the compilers' notes in an engine name clang.
built_by_clang() { readelf -p .comment "$1" | grep -q clang; }

echo "== make EXE=vossik-default"
make -C "$copy" -j"$jobs" EXE=vossik-default >/dev/null
default_nodes=$(bench_nodes "$copy/vossik-default")
if command -v clang++ >/dev/null; then
  built_by_clang "$copy/vossik-default" || { echo "the default build did not take clang++" >&2; exit 1; }
fi

echo "== make EXE=vossik-gxx CXX=g++"
make -C "$copy" -j"$jobs" EXE=vossik-gxx CXX=g++ >/dev/null
! built_by_clang "$copy/vossik-gxx" || { echo "CXX=g++ built with clang" >&2; exit 1; }
gxx_nodes=$(bench_nodes "$copy/vossik-gxx")
[ "$gxx_nodes" = "$default_nodes" ] ||
  { echo "the two builds' benches searched $default_nodes and $gxx_nodes nodes" >&2; exit 1; }
echo "bench: $default_nodes nodes from both builds"

# The README's test command, from its block of the two commands.
readme_test=$(sed -n 's/^    \(scripts\/test\.sh\) .*/\1/p' README.md)
[ -n "$readme_test" ] && [ "$(make -s -C "$copy" -n test)" = "bash $readme_test" ] ||
  { echo "make test does not run the README's test command ($readme_test)" >&2; exit 1; }
make -s -C "$copy" clean EXE=vossik-default
[ ! -e "$copy/vossik-default" ] && ! ls -d "$copy"/build-make* >/dev/null 2>&1 ||
  { echo "make clean left the engine or a build directory" >&2; exit 1; }
echo "== the Makefile passed"

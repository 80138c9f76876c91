# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests of another build of the engine (wine, wasm, qemu): runs
# against VOSSIK_ENGINE what the Linux build is checked with, needing build/'s
# e2e tests.
#   - every end-to-end session except the two that start the Linux engine through
#     polyglot: the same bytes and exit status as on Linux;
#   - the fixed-depth search signature at depths 8 and 10;
#   - check_play_like_linux, for wine and qemu: short timed games, one set pondering,
#     and a session at a terminal.
check_sessions_like_linux() {
  echo "== end-to-end sessions against $VOSSIK_ENGINE"
  build/tests/vossik_e2e --gtest_brief=1 \
    --gtest_filter='-E2ePlayPolyglot.*:E2eReadme.PolyglotConfigurationPlaysAMove'
}

check_signature_like_linux() {
  echo "== search signature"
  scripts/signature.sh --check
  scripts/signature.sh --depth 10 --check
}

check_like_linux() {
  check_sessions_like_linux
  check_signature_like_linux
}

check_play_like_linux() {
  echo "== timed games"
  scripts/soak.py --games 4 --workers 2
  scripts/soak.py --games 2 --workers 2 --ponder

  echo "== at a terminal"
  scripts/console_session.py
}

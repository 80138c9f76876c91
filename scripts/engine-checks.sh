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
  local log failed
  log=$(mktemp)
  if build/tests/vossik_e2e --gtest_brief=1 \
    --gtest_filter='-E2ePlayPolyglot.*:E2eReadme.PolyglotConfigurationPlaysAMove' 2>&1 | tee "$log"
    [ "${PIPESTATUS[0]}" -eq 0 ]; then
    rm -f "$log"
    return 0
  fi
  # wine has been seen to end a session at its start with not a byte out (once
  # in several hundred sessions, a different one each time), so a session that
  # failed is run once more and named; a fault of the engine fails again.
  failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/.]*\).*/\1/p' "$log" | grep -v '^[0-9]' | sort -u | paste -sd: -)
  rm -f "$log"
  [ -n "$failed" ] || return 1
  echo "== failed once, run again: $failed"
  build/tests/vossik_e2e --gtest_brief=1 --gtest_filter="$failed"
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

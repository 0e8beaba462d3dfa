#!/usr/bin/env bash
# Runs every test of the build folder given as $1; starts a virtual X display
# of its own when there is none, since the window and end-to-end tests need one.
set -euo pipefail
build=${1:-build}
shift || true
run=(ctest --test-dir "$build" --output-on-failure --timeout 300 -j "${TEST_JOBS:-3}" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  # The server picks a free display number itself (-displayfd), so several
  # test runs on one machine never race for the same one. -noreset: the
  # server would otherwise restart whenever its last client leaves, and a
  # test connecting at that moment finds no display.
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -f "$fifo"' EXIT
  read -r number <"$fifo"
  export DISPLAY=":$number"
fi
"${run[@]}"

#!/usr/bin/env bash
# Runs every test of the build folder given as $1; starts a virtual X display
# when there is none, since the window and end-to-end tests need one.
set -euo pipefail
build=${1:-build}
shift || true
run=(ctest --test-dir "$build" --output-on-failure --timeout 300 -j "${TEST_JOBS:-3}" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  # -noreset: the server would otherwise restart whenever its last client
  # leaves, and a test connecting at that moment finds no display.
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "${run[@]}"
fi
exec "${run[@]}"

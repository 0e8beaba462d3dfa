#!/usr/bin/env bash
# Removes everything the build made in the build folder given as $1 and keeps
# the user's own files in its application folder (app/): the favorites, the
# home page, the blocking switches, the engine's data and the history, which
# a person running Tarnwick from the build folder would otherwise lose with it.
set -euo pipefail
build=${1:-build}
[[ -d "$build" ]] || exit 0
keep=(Favorites HomePage Engine History Blocking)
if [[ -d "$build/app" ]]; then
  args=()
  for k in "${keep[@]}"; do args+=(! -name "$k"); done
  find "$build/app" -mindepth 1 -maxdepth 1 "${args[@]}" -exec rm -rf {} +
  find "$build" -mindepth 1 -maxdepth 1 ! -name app -exec rm -rf {} +
  kept=$(find "$build/app" -mindepth 1 -maxdepth 1 -printf '%f ')
  if [[ -n "$kept" ]]; then
    echo "Kept your own files in $build/app/: $kept"
  else
    rm -rf "$build"
  fi
else
  rm -rf "$build"
fi

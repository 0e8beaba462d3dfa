#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tarnwick need,
# and only those that are missing: on a machine that has them all it does nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev-bin libsqlite3-dev libatk-bridge2.0-dev
  libsecret-1-dev gnome-keyring dbus-daemon
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool openssl openbox
  fp-utils xchm
  bubblewrap xdg-dbus-proxy adwaita-icon-theme dbus-daemon
  dpkg-dev desktop-file-utils appstream python3
  at-spi2-core python3-pyatspi dbus-daemon imagemagick
  webext-ublock-origin-firefox libjson-glib-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
# Another install may hold the package lock: wait for it instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"

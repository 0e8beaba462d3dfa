#!/usr/bin/env bash
# Runs every test of the build folder given as $1 (further arguments go to
# ctest) in a world of their own, whatever the machine or the desktop the
# command is typed in has: a virtual X display, a private session bus that
# offers only what the tests use, and a home, desktop folders and a runtime
# folder that are removed afterwards. Nothing of the user's session (their
# display and window manager, their bus and its portals, their settings)
# reaches a test, so the run is the same from a plain shell, a desktop
# terminal or as root.
set -euo pipefail
build=${1:-build}
shift || true
build=$(cd "$build" && pwd)

root=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-tests.XXXXXX")
xvfb=""
finish() {
  local status=$?
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  # Some tests leave folders without permissions behind on purpose.
  chmod -R u+rwx "$root" 2>/dev/null || true
  rm -rf "$root" || true
  exit "$status"
}
trap finish EXIT
mkdir -p "$root"/{home,config,data,cache,state,runtime,services}
chmod 700 "$root/runtime"

# The session bus starts no service but the accessibility bus, and that one
# only where the machine has it: no portals, no settings daemon, no file
# system daemon. It listens where GLib looks first when no bus address is
# given, so even a process that loses the address finds this bus instead of
# starting one through the X display. The accessibility bus's launcher and
# the registry it starts talk to the display, which goes first at the end,
# so their output is let go.
a11y=/usr/share/dbus-1/services/org.a11y.Bus.service
if [[ -f "$a11y" ]]; then
  launcher=$(sed -n 's/^Exec=//p' "$a11y")
  printf '[D-BUS Service]\nName=org.a11y.Bus\nExec=/bin/sh -c "exec %s 2>/dev/null"\n' "$launcher" \
    >"$root/services/org.a11y.Bus.service"
fi
cat >"$root/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=$root/runtime/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$root/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
# The bus's notes (each service started, limits it could not raise) would
# mix with the tests' output.
printf '#!/bin/sh\nexec dbus-daemon --syslog-only "$@"\n' >"$root/bus-daemon"
chmod +x "$root/bus-daemon"

# The server picks a free display number itself (-displayfd), so several
# test runs on one machine never race for the same one. -noreset: the server
# would otherwise restart whenever its last client leaves, and a test
# connecting at that moment finds no display. Without -auth and with TCP off
# it takes any local client. The window manager tests start displays of
# their own with openbox on them; this one has none, as the window tests
# expect.
fifo="$root/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"

# Only what the tests and their tools need passes from the caller's
# environment; the rest is set here.
keep=()
for name in PATH USER LOGNAME SHELL TERM TMPDIR ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [[ -n "${!name+set}" ]] && keep+=("$name=${!name}")
done
for name in $(compgen -e); do
  [[ "$name" == CTEST_* ]] && keep+=("$name=${!name}")
done

env -i "${keep[@]}" \
  HOME="$root/home" \
  XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
  XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" \
  XDG_RUNTIME_DIR="$root/runtime" \
  XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg \
  DISPLAY=":$number" GDK_BACKEND=x11 LANG=C.UTF-8 \
  GSETTINGS_BACKEND=memory GIO_USE_VFS=local GIO_USE_VOLUME_MONITOR=unix GTK_USE_PORTAL=0 \
  dbus-run-session --dbus-daemon="$root/bus-daemon" --config-file="$root/bus.conf" -- \
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j "${TEST_JOBS:-3}" "$@"

#!/bin/sh
# Runs a test program on a session bus of its own with a secret service on
# it: gnome-keyring-daemon, its login keyring made afresh and unlocked in a
# temporary folder, so that no test reads or writes the user's keyring. The
# bus starts no service by itself (none of the desktop's is known to it), so
# tests whose name says NoKeyring get a bus without any secret service. The
# bus, the daemon and the folder end with the program.
set -eu
if [ -z "${TARNWICK_KEYRING_FOLDER:-}" ]; then
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-keyring-XXXXXX")
  cat >"$folder/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  # The bus's notes (limits it could not raise) would mix with the test's output.
  printf '#!/bin/sh\nexec dbus-daemon --syslog-only "$@"\n' >"$folder/bus-daemon"
  chmod +x "$folder/bus-daemon"
  TARNWICK_KEYRING_FOLDER=$folder exec dbus-run-session --dbus-daemon="$folder/bus-daemon" \
    --config-file="$folder/bus.conf" -- "$0" "$@"
fi
folder=$TARNWICK_KEYRING_FOLDER
unset TARNWICK_KEYRING_FOLDER
trap 'rm -rf "$folder"' EXIT
mkdir -m 700 "$folder/runtime"
export XDG_RUNTIME_DIR="$folder/runtime" XDG_DATA_HOME="$folder/data"
case "$*" in
  *NoKeyring*|*--gtest_list_tests*) ;;
  *) printf 'tarnwick-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null ;;
esac
status=0
"$@" || status=$?
exit $status

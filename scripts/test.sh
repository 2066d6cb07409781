#!/bin/sh
# Builds everything under the address, undefined-behaviour and leak sanitizers with warnings as
# errors and runs every test headless: a private D-Bus session with an unlocked gnome-keyring,
# PulseAudio with a virtual microphone, Xvfb and the offscreen platform. A sanitizer report stops
# the test it happens in, which then fails. Then the style and QML checks.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
sh scripts/deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
status=0
sh scripts/headless-session.sh ctest --preset ci -j2 || status=$?
sh scripts/check.sh "$ROOT/build/ci" || status=$?
exit $status

#!/bin/sh
# Runs a command with a window manager (openbox) on the X display in DISPLAY: the headless
# session's Xvfb has none, so activation, focus and stacking would not be a desktop's.
#   usage: scripts/with-window-manager.sh <command> [args...]
set -eu
[ -n "${DISPLAY:-}" ] || { echo "with-window-manager: no DISPLAY (run inside scripts/headless-session.sh)" >&2; exit 1; }
command -v openbox >/dev/null 2>&1 || { echo "with-window-manager: openbox is missing (scripts/deps.sh installs it)" >&2; exit 1; }
LOG=$(mktemp "${TMPDIR:-/tmp}/wm.XXXXXX")
openbox --sm-disable >"$LOG" 2>&1 &
WM=$!
cleanup() {
  kill "$WM" 2>/dev/null || true
  wait "$WM" 2>/dev/null || true
  rm -f "$LOG"
}
trap cleanup EXIT
# Ready once it announces itself on the root window.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  i=$((i+1))
  if [ $i -gt 100 ] || ! kill -0 "$WM" 2>/dev/null; then
    echo "with-window-manager: openbox did not start" >&2; cat "$LOG" >&2; exit 1
  fi
  sleep 0.1
done
rc=0
"$@" || rc=$?
exit $rc

#!/bin/sh
# Starts the app (its home prepared by perf_seed) and, once its window shows, opens the first
# conversation of the list in the pane and clicks into the composer: the state an agent leaves
# the app in all day. For the desktop figures (first frame, memory, CPU at rest) measured from
# outside, e.g. by a time-to-first-frame harness that counts everything this script starts.
#   bench/desktop-conversation.sh path/to/morvik      (needs xdotool)
set -eu
"$1" &
APP=$!
i=0
until WIN=$(xdotool search --name "QAV VOZU" 2>/dev/null | head -n 1) && [ -n "$WIN" ]; do
    i=$((i + 1)); [ $i -gt 100 ] && break
    sleep 0.1
done
sleep 3 # the lists load
if [ -n "${WIN:-}" ]; then
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    xdotool mousemove --window "$WIN" 150 175 click 1
    sleep 2 # the conversation loads
    xdotool mousemove --window "$WIN" $(((WIDTH + 350) / 2)) $((HEIGHT - 28)) click 1
fi
wait "$APP"

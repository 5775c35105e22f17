#!/usr/bin/env bash
# Runs inside xvfb-run: opens the demo's window on the test scene, photographs the real window,
# drags the mouse across it, resizes it, presses on the letterbox bar and inside, and closes it
# with SIGTERM. Everything lands in OUT for the test to check.
#   window_test.sh DEMO OUT
set -u
demo=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*
"$demo" --frames 60 --screenshot "$out/app.png" --hold --touch-log "$out/touch.log" >"$out/demo.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ -s "$out/app.png" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
wid=$(xdotool search --sync --name '^linkgame$' | head -1)
[ -n "$wid" ] || { echo "no window" >"$out/error"; kill -TERM $pid; wait $pid; exit 0; }
sleep 0.3
import -window "$wid" "$out/window.png"
xdotool mousemove --window "$wid" 100 200 mousedown 1 mousemove --window "$wid" 150 260 \
        mousemove --window "$wid" 300 400 mouseup 1
sleep 0.8
xdotool windowsize "$wid" 900 1000
sleep 1.5
import -window "$wid" "$out/resized.png"
echo "--- resized" >>"$out/touch.log"
xdotool mousemove --window "$wid" 50 500 mousedown 1 mouseup 1
xdotool mousemove --window "$wid" 450 500 mousedown 1 mouseup 1
sleep 0.8
kill -TERM $pid
wait $pid
echo $? >"$out/status"

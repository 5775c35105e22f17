#!/usr/bin/env bash
# One level played in a real window under Xvfb by a scripted mouse drag: the drag must make a chain
# (the score moves), the window records its touches, and replaying the record headless must end
# where the window stood. Map level 3 is a lesson: the drag is its first chain, the row of five on
# row 5.  Usage: window_test.sh <play program> <resource dir> <work dir>
set -u
prog=$1 res=$2 work=$3
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$work"
rec=$work/window.replay
export QZ_RESOURCE_DIR=$res QZ_SAVE_DIR=$work/save SDL_AUDIODRIVER=dummy
cat > "$work/drag.sh" <<EOS
#!/usr/bin/env bash
# The system's X libraries keep some memory to the end: leak checks stay with the headless run.
ASAN_OPTIONS=detect_leaks=0 "$prog" --level 3 --seed 3 --renderer software --record "$rec" > "$work/window.out" 2> "$work/window.err" &
pid=\$!
win=\$(xdotool search --sync --onlyvisible --pid \$pid | head -1)
# The goal popup comes, waits and goes; then the program says play has begun.
for i in \$(seq 1 600); do grep -q "begins at frame" "$work/window.err" && break; sleep 0.1; done
# The lesson lights its first chain just after play begins; on a slow machine that takes a while.
sleep 1.5
# Design (x, y up) to window pixels: x, 1280 - y. Five cells along the bottom-right corner. The
# pointer is there before the button goes down, so the press cannot land where it was before.
xdotool mousemove --window \$win 105 518
sleep 0.3
xdotool mousedown 1
for p in "190 518" "275 518" "360 518" "445 518"; do sleep 0.25; xdotool mousemove --window \$win \$p; done
sleep 0.25
xdotool mouseup 1
sleep 4
kill -TERM \$pid
wait \$pid
EOS
chmod +x "$work/drag.sh"
xvfb-run -a -s "-screen 0 1280x1400x24 -nolisten tcp" "$work/drag.sh" || { echo "FAIL: the window run failed"; cat "$work/window.err"; exit 1; }
grep -q " down " "$rec" && grep -q " up " "$rec" || { echo "FAIL: no drag was recorded"; cat "$rec"; exit 1; }
score=$(sed -n 's/^SCORE: //p' "$work/window.out")
[ -n "$score" ] && [ "$score" -gt 0 ] || { echo "FAIL: the drag made no chain"; cat "$work/window.out"; exit 1; }
SDL_VIDEODRIVER=dummy "$prog" --replay "$rec" > "$work/replay.out" 2> "$work/replay.err" || { echo "FAIL: replay"; cat "$work/replay.err"; exit 1; }
if ! diff -u "$work/window.out" "$work/replay.out"; then echo "FAIL: the replay ends elsewhere than the window"; exit 1; fi
echo "PASS: window score $score, replay identical"

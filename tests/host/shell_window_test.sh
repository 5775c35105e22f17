#!/usr/bin/env bash
# The game in a real window under Xvfb, as a player starts it: the window carries the game's name
# and opens on the title; a click on Play reaches the map, a click on the gold button opens the shop
# and Esc (the phone's back key) closes it; SIGTERM then ends the program with status 0.
# Usage: shell_window_test.sh <linkgame> <resource dir> <work dir>
set -u
prog=$1 res=$2 work=$3
for tool in xvfb-run xdotool import convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
rm -rf "$work"; mkdir -p "$work"
export QZ_RESOURCE_DIR=$res QZ_SAVE_DIR=$work/save SDL_AUDIODRIVER=dummy
cat > "$work/play.sh" <<EOS
#!/usr/bin/env bash
ASAN_OPTIONS=detect_leaks=0 "$prog" --renderer software > "$work/out.txt" 2> "$work/err.txt" &
pid=\$!
win=\$(xdotool search --sync --onlyvisible --pid \$pid | head -1)
xdotool getwindowname \$win > "$work/title.txt"
waitfor() { for i in \$(seq 1 300); do grep -q "\$1" "$work/err.txt" && return 0; sleep 0.1; done; return 1; }
click() { xdotool mousemove --window \$win \$1 \$2 mousedown 1; sleep 0.1; xdotool mouseup 1; }
waitfor PageMain || echo "no title" >> "$work/fail.txt"
sleep 1.5
# Window pixels: the design's x and 1280 - y (the window is 720 x 1280 on this screen).
click 360 737
waitfor PageMap || echo "no map" >> "$work/fail.txt"
sleep 2
import -window \$win "$work/map.png"
click 290 50
sleep 1.5
import -window \$win "$work/shop.png"
xdotool key --window \$win Escape
sleep 1.5
import -window \$win "$work/back.png"
kill -TERM \$pid
wait \$pid
echo \$? > "$work/rc.txt"
EOS
chmod +x "$work/play.sh"
xvfb-run -a -s "-screen 0 1280x1400x24 -nolisten tcp" "$work/play.sh" || { echo "FAIL: the window run failed"; cat "$work/err.txt"; exit 1; }
[ ! -f "$work/fail.txt" ] || { echo "FAIL: $(cat "$work/fail.txt")"; cat "$work/err.txt"; exit 1; }
[ "$(cat "$work/title.txt")" = "Link Buddies" ] || { echo "FAIL: window title '$(cat "$work/title.txt")'"; exit 1; }
[ "$(cat "$work/rc.txt")" = 0 ] || { echo "FAIL: exit status $(cat "$work/rc.txt") after SIGTERM"; exit 1; }
# The shop's banner is yellow where the map shows its grass and path.
yellow() { convert "$1" -format '%[fx:(p{200,240}.r>0.75 && p{200,240}.g>0.6 && p{200,240}.b<0.45)?1:0]' info:; }
[ "$(yellow "$work/map.png")" = 0 ] || { echo "FAIL: the map already shows the shop's banner"; exit 1; }
[ "$(yellow "$work/shop.png")" = 1 ] || { echo "FAIL: the gold button opened no shop"; exit 1; }
[ "$(yellow "$work/back.png")" = 0 ] || { echo "FAIL: Esc left the shop open"; exit 1; }
echo "PASS: title, map, shop, back"

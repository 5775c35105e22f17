#!/usr/bin/env bash
# Runs inside xvfb-run for FlowWindowTest: starts the game in a window on the software renderer and
# plays it with the mouse, waiting each time for what the program says on standard error (the
# scenes it makes, "SCREEN: <name>" once a screen of a level has settled and been saved, "SCREEN:
# ready <n> ..." with the chains while the board waits). Title, map, level 10's start dialog and
# its close button, level 2 won with the scripted player's chains, Next, level 3's dialog closed, level 8's
# pause menu and back, chains no goal counts to the out-of-moves offer, GIVE UP, the fail screen;
# then SIGTERM. A step that does not come writes fail.txt (and the window as failed.png).
# Usage: flow_window_test.sh <linkgame> <resource dir> <work dir>
set -u
prog=$1 res=$2 work=$3
err=$work/err.txt
mkdir -p "$work/shots"
rm -f "$work/fail.txt" "$work/rc.txt" "$work"/shots/*
QZ_RESOURCE_DIR=$res "$prog" --renderer software --seed 5 --report-screens "$work/shots" > "$work/out.txt" 2> "$err" &
pid=$!
win=$(xdotool search --sync --onlyvisible --pid $pid | head -1)

fail() {
  echo "$*" >> "$work/fail.txt"
  command -v import >/dev/null && import -window "$win" "$work/failed.png"
  kill -TERM $pid 2>/dev/null
  wait $pid
  exit 0
}
# Waits until standard error has a line matching $1, at most $2 seconds (a loaded machine is slow).
waitfor() {
  for _ in $(seq 1 $((${2:-30} * 10))); do
    grep -q -- "$1" "$err" && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Design points (x, y up) to window pixels: x, 1280 - y (the window is 720 x 1280 on this screen).
to() { xdotool mousemove --window "$win" "$1" $((1280 - $2)); }
click() { to "$1" "$2"; sleep 0.05; xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }
# A press that the press guard may still refuse while a screen comes in: again until $3 is said.
press() {
  for _ in 1 2 3 4; do
    click "$1" "$2"
    waitfor "$3" "${4:-8}" && return 0
  done
  fail "nothing said '$3' after presses at $1 $2"
}
# A finger drawn through the design points given, cell by cell.
drag() {
  to "$1" "$2"
  sleep 0.03
  xdotool mousedown 1
  shift 2
  while [ $# -ge 2 ]; do
    sleep 0.04
    to "$1" "$2"
    shift 2
  done
  sleep 0.04
  xdotool mouseup 1
}
# The cells of the named chain ("scripted" or "spare") of the n-th wait for a chain.
chain() { grep -- "SCREEN: ready $1 " "$err" | head -1 | sed -n "s/.* $2\(\( [0-9]*\)*\).*/\1/p"; }
n=1
# Draws the chain $1 at each wait until $2 is said.
playUntil() {
  while :; do
    for _ in $(seq 1 600); do
      grep -q -- "SCREEN: ready $n " "$err" && break
      grep -q -- "$2" "$err" && return 0
      sleep 0.05
    done
    grep -q -- "$2" "$err" && return 0
    grep -q -- "SCREEN: ready $n " "$err" || fail "the board never waited for chain $n"
    cells=$(chain $n "$1")
    [ -n "$cells" ] || fail "no $1 chain at wait $n: $(grep -- "SCREEN: ready $n " "$err")"
    # shellcheck disable=SC2086
    drag $cells
    n=$((n + 1))
  done
}

waitfor "PageMain" 60 || fail "no title screen"
sleep 1.5
press 360 543 "PageMap" 10
sleep 1.5
# Level 10's button on the map: its start dialog with the goals and a pre-level booster; closed.
press 285 500 "SCREEN: dialog"
# X: the dialog slides away (nothing is said; the slide takes 0.3 s).
click 640 1050
sleep 1
# Level 2, played to its win screen with the scripted player's chains.
press 315 235 "SCREEN: dialog-2"
press 360 335 "SCREEN: ready 1" 20
playUntil scripted "SCREEN: won"
# Next: the map, then level 3's start dialog; closed, and level 8 opened instead.
press 440 335 "SCREEN: dialog-3" 15
click 640 1050
sleep 1
press 500 510 "SCREEN: dialog-4"
press 360 335 "SCREEN: ready $n " 20
# The pause button, then RESUME.
press 60 80 "SCREEN: pause" 4
press 360 843 "SCREEN: ready $((n + 1)) "
n=$((n + 1))
# Chains of three that no goal counts, until the moves run out.
playUntil spare "SCREEN: offer"
# GIVE UP.
press 220 483 "SCREEN: fail"
kill -TERM $pid
wait $pid
echo $? > "$work/rc.txt"

#!/usr/bin/env python3
"""Runs the performance measurements of the release build once and prints one table: every
figure beside its goal. Used by scripts/bench.sh, which builds first.

Every process is pinned to two cores (taskset -c 0,1 when present; QZ_BENCH_CORES names another
pair, so that two people measuring on one machine do not share cores) and Mesa's llvmpipe is
limited to two threads: the figures are those of a two-core phone-like profile. Timings on a
shared machine are noisy: run it a few times and look at the spread."""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time


CORES = os.environ.get("QZ_BENCH_CORES", "0,1")


def pinned(cmd):
    return (["taskset", "-c", CORES] if shutil.which("taskset") else []) + cmd


def env_for(extra=None):
    e = dict(os.environ)
    e["LP_NUM_THREADS"] = "2"
    e.setdefault("SDL_AUDIODRIVER", "dummy")
    if extra:
        e.update(extra)
    return e


def key_values(text):
    out = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 2:
            try:
                out[parts[0]] = float(parts[1])
            except ValueError:
                pass
    return out


def play_screen(build, renderer, rounds):
    exe = os.path.join(build, "bench", "bench_play_screen")
    r = subprocess.run(pinned([exe, "--renderer", renderer, "--rounds", str(rounds)]), env=env_for(),
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write("BENCH: play screen on %s failed:\n%s" % (renderer, r.stderr[-2000:]))
        return {}
    return key_values(r.stdout)


def win_sequence(build, rounds, extra=()):
    """The won level's end, software: the BONUS banner, the bonus passes, celebration and fireworks
    (with --lost: a lost level's out-of-moves offer and fail screen opening)."""
    exe = os.path.join(build, "bench", "bench_win_sequence")
    r = subprocess.run(pinned([exe, "--renderer", "software", "--rounds", str(rounds)] + list(extra)), env=env_for(),
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write("BENCH: win sequence failed:\n%s" % r.stderr[-2000:])
        return {}
    return key_values(r.stdout)


def sprites(build):
    exe = os.path.join(build, "bench", "bench_engine_render")
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        out = f.name
    r = subprocess.run(pinned([exe, "--benchmark_min_time=0.3", "--benchmark_out=" + out,
                               "--benchmark_out_format=json",
                               "--benchmark_filter=BM_(Engine|Raw)/software|LargestNAt60fps"]),
                       env=env_for(), capture_output=True, text=True)
    res = {}
    try:
        with open(out) as f:
            for b in json.load(f).get("benchmarks", []):
                res[b["name"]] = b
    except (OSError, ValueError):
        sys.stderr.write("BENCH: sprite benchmark failed:\n%s" % r.stderr[-2000:])
    finally:
        os.unlink(out)
    return res


def start_up(build, what, frames=30):
    """Time from exec to the first frame shown (and the shared libraries loaded by then), and peak
    resident memory, of the game itself with the software renderer (in a window when there is a
    display)."""
    exe = os.path.join(build, "host", "linkgame")
    cmd = pinned([exe] + what + ["--frames", str(frames), "--renderer", "software", "--size", "720x1280"])
    if not os.environ.get("DISPLAY"):
        cmd.append("--headless")
    with tempfile.TemporaryFile() as err:
        start = time.time_ns()
        p = subprocess.Popen(cmd, env=env_for({"QZ_REPORT_FIRST_FRAME": "1"}), stdout=subprocess.DEVNULL,
                             stderr=err, cwd=build)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = status
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    first, libraries = None, None
    for line in text.splitlines():
        if line.startswith("FRAME: first frame shown at "):
            words = line.split()
            first = (int(words[5]) - start) / 1e6
            if len(words) > 7 and words[7].isdigit():
                libraries = int(words[7])
    return first, usage.ru_maxrss / 1024.0, libraries


def level_bot(build, levels, seeds, timeout):
    exe = os.path.join(build, "tools", "levelbot", "levelbot")
    if not os.path.exists(exe):
        return None
    start = time.monotonic()
    cpu = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    try:
        r = subprocess.run(pinned([exe, "--levels", levels, "--seeds", str(seeds), "--players", "scripted",
                                   "--jobs", "2", "--quiet"]), env=env_for(), capture_output=True, text=True,
                           cwd=build, timeout=timeout)
    except subprocess.TimeoutExpired:
        sys.stderr.write("BENCH: levelbot took more than %.0f s; its figure is left out\n" % timeout)
        return None
    if r.returncode not in (0, 1):
        sys.stderr.write("BENCH: levelbot failed:\n%s" % r.stderr[-2000:])
        return None
    # The workers' user CPU (levelbot waits for them): what a game costs, which the machine's
    # other load does not inflate as it does the wall time.
    return time.monotonic() - start, resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the release build folder")
    ap.add_argument("--rounds", type=int, default=4, help="levels played per play-screen run")
    ap.add_argument("--bot-levels", default="1-135", help="levels of the scripted-player figure")
    ap.add_argument("--bot-seeds", type=int, default=100, help="seeds per level (fewer: the figure is extrapolated)")
    ap.add_argument("--bot-timeout", type=float, default=900, help="seconds before the bot figure is given up")
    ap.add_argument("--only", default="software,opengl,win,sprites,startup,bot",
                    help="the measurements to take (comma list of software, opengl, win, sprites, startup, "
                         "bot); the others' rows read n/a")
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    only = set(a.only.split(","))

    sw = play_screen(a.build, "software", a.rounds) if "software" in only else {}
    gl = play_screen(a.build, "opengl", a.rounds) if "opengl" in only else {}
    win = win_sequence(a.build, 3) if "win" in only else {}
    lost = win_sequence(a.build, 1, ["--lost"]) if "win" in only else {}
    sp = sprites(a.build) if "sprites" in only else {}
    title = start_up(a.build, ["--screen", "title"]) if "startup" in only else (None, None, None)
    level = start_up(a.build, ["--level", "1"]) if "startup" in only else (None, None, None)
    bot_levels = a.bot_levels
    n_levels = 0
    for part in bot_levels.split(","):
        lo, _, hi = part.partition("-")
        n_levels += (int(hi) - int(lo) + 1) if hi else 1
    bot = level_bot(a.build, bot_levels, a.bot_seeds, a.bot_timeout) if "bot" in only else None

    rows = []

    def row(what, value, goal, ok, unit=""):
        if value is None:
            rows.append((what, "n/a", goal, "?"))
        else:
            rows.append((what, value if isinstance(value, str) else ("%.1f%s" % (value, unit)), goal,
                         "yes" if ok else "NO"))

    def g(d, k):
        return d.get(k)

    for name, d, goal in (("software", sw, 8.3), ("opengl/llvmpipe", gl, 16.7)):
        for moment in ("drag", "fall"):
            p50, p99, mx = g(d, moment + "_p50_ms"), g(d, moment + "_p99_ms"), g(d, moment + "_max_ms")
            text = None if p99 is None else "%.1f / %.1f / %.1f ms" % (p50, p99, mx)
            row("play screen %s, %s (p50 / p99 / max)" % ("dragging" if moment == "drag" else "falling", name),
                text, "p99 <= %.1f ms" % goal, p99 is not None and p99 <= goal)
    busy = g(sw, "busy_p99_ms")
    row("busiest moment, software (p99 / max; peak particles)",
        None if busy is None else "%.1f / %.1f ms; %d" % (busy, sw["busy_max_ms"], sw.get("busy_peak_particles", 0)),
        "p99 <= 16.7 ms", busy is not None and busy <= 16.7)
    wp99 = g(win, "win_p99_ms")
    row("win sequence, software: bonus passes, particles, fireworks (p50 / p99 / max; peak particles)",
        None if wp99 is None else "%.1f / %.1f / %.1f ms; %d" % (win["win_p50_ms"], wp99, win["win_max_ms"],
                                                               win.get("win_peak_particles", 0)),
        "p99 <= 16.7 ms", wp99 is not None and wp99 <= 16.7)
    fmax = g(lost, "fail_max_ms")
    row("lost level, software: the frames opening the out-of-moves offer / the fail screen (worst of its slide)",
        None if fmax is None else "%.1f / %.1f ms (CPU %.1f / %.1f)" % (lost["offer_open_ms"], fmax,
                                                                       lost.get("offer_open_cpu_ms", 0),
                                                                       lost.get("fail_open_cpu_ms", 0)),
        "<= 16.7 ms", fmax is not None and max(fmax, lost["offer_open_ms"]) <= 16.7)
    hitch = g(sw, "build_max_ms")
    row("level build hitch, software (worst intro frame, its index)",
        None if hitch is None else "%.1f ms (frame %d)" % (hitch, sw.get("build_max_frame", -1)),
        "<= 16.7 ms", hitch is not None and hitch <= 16.7)
    calls = g(sw, "draw_calls_per_frame")
    row("draw calls = texture/blend runs per frame (play screen; draw requests)",
        None if calls is None else "%.1f (%.0f requests)" % (calls, sw.get("draw_requests_per_frame", 0)),
        "<= 12", calls is not None and calls <= 12)
    for n in (1000, 5000):
        e = next((b for k, b in sp.items() if k.startswith("BM_Engine/software/%d/" % n)), None)
        r = next((b for k, b in sp.items() if k.startswith("BM_Raw/software/%d/" % n)), None)
        if e and r:
            # The median frame's CPU per sprite, with the 10th and 90th percentiles of the frames.
            def per_sprite(b):
                return "%.0f ns/sprite (%.0f-%.0f)" % (b["cpu_ns_per_sprite"], b.get("cpu_ns_p10", 0),
                                                       b.get("cpu_ns_p90", 0))
            text = "engine %.1f ms, %s; raw %.1f ms, %s" % (e["real_time"], per_sprite(e), r["real_time"],
                                                           per_sprite(r))
            row("%d sprites of 32 px, software: frame and CPU per sprite before drawing" % n, text,
                "engine <= 70 ns/sprite", e["cpu_ns_per_sprite"] <= 70)
        else:
            row("%d sprites of 32 px, software" % n, None, "engine <= 70 ns/sprite", False)
    for variant, label in (("software", "32 px, software"), ("opengl", "32 px, opengl"),
                           ("software_16px", "16 px, software"), ("opengl_16px", "16 px, opengl")):
        b = sp.get("BM_LargestNAt60fps/%s/iterations:1/real_time" % variant)
        row("largest N at 60 fps, %s: engine / raw geometry" % label,
            None if not b else "%d / %d (%.2f)" % (b["engine_N"], b["raw_N"], b["ratio"]), "engine ~ raw",
            bool(b) and b["ratio"] >= 0.8)
    for label, (first, rss, libraries) in (("title", title), ("level 1", level)):
        row("first frame after exec, %s, software (shared libraries loaded by then)" % label,
            None if first is None else "%.1f ms (%s)" % (first, "?" if libraries is None else libraries),
            "<= 150 ms", first is not None and first <= 150)
        row("peak RSS, %s, software" % label, rss, "<= 60 MB", rss is not None and rss <= 60, " MB")
    if bot is None:
        row("scripted player, levels x seeds per minute", None, "135 x 100 in <= 5 min", False)
    else:
        wall, cpu = bot
        games = n_levels * a.bot_seeds
        per_min = games / wall * 60.0
        row("scripted player (levelbot, %s x %d seeds, 2 jobs)" % (bot_levels, a.bot_seeds),
            "%d games in %.0f s, %.0f games/min; 135 x 100 in %.1f min; %.1f ms user CPU a game"
            % (games, wall, per_min, 13500 / per_min, 1000.0 * cpu / games), "135 x 100 in <= 5 min",
            13500 / per_min <= 5.0)

    w0 = max(len(r[0]) for r in rows)
    w1 = max(len(r[1]) for r in rows)
    w2 = max(len(r[2]) for r in rows)
    head = ("what", "measured", "goal", "met")
    print("%-*s | %-*s | %-*s | %s" % (w0, head[0], w1, head[1], w2, head[2], head[3]))
    print("%s-|-%s-|-%s-|-%s" % ("-" * w0, "-" * w1, "-" * w2, "---"))
    for r in rows:
        print("%-*s | %-*s | %-*s | %s" % (w0, r[0], w1, r[1], w2, r[2], r[3]))
    print("\n(2-core profile: taskset -c " + CORES + ", LP_NUM_THREADS=2, 720 x 1280, release build; %s)" %
          ("windows on " + os.environ["DISPLAY"] if os.environ.get("DISPLAY") else "headless"))


if __name__ == "__main__":
    main()

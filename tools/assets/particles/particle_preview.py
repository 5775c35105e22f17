"""Preview pictures of the particle effects: one simulated frame of each, and the texture set.

The simulation follows the emitter rules of assets/particles/KEYS.md (gravity and radius modes,
variances, colour and size over life) with a fixed seed, so that a designer can see the spread,
the colours and the density of an effect without running the game. Used by make_particles.py.
"""
import math
import random

TILE = 320  # preview side in pixels; one design unit is one pixel unless the effect is larger


def simulate(p, t_snap, rng, step=1 / 60):
    """The live particles at t_snap: (x, y, size, (r, g, b, a), rotation) relative to the emitter."""
    live = []
    rate = p["emissionRate"]
    duration = p.get("duration", -1)
    acc = 0.0
    t = 0.0
    var = lambda k: p.get(k, 0.0) * rng.uniform(-1, 1)
    while t < t_snap:
        emitting = duration < 0 or t < duration
        if emitting:
            acc += rate * step
            while acc >= 1 and len(live) < p["maxParticles"]:
                acc -= 1
                life = max(0.01, p["particleLifespan"] + var("particleLifespanVariance"))
                start = [min(1, max(0, p.get(f"startColor{c}", 1) + var(f"startColorVariance{c}"))) for c in ("Red", "Green", "Blue", "Alpha")]
                end = [min(1, max(0, p.get(f"finishColor{c}", 1) + var(f"finishColorVariance{c}"))) for c in ("Red", "Green", "Blue", "Alpha")]
                s0 = max(0, p.get("startParticleSize", 10) + var("startParticleSizeVariance"))
                fs = p.get("finishParticleSize", -1)
                s1 = s0 if fs < 0 else max(0, fs + var("finishParticleSizeVariance"))
                r0 = p.get("rotationStart", 0) + var("rotationStartVariance")
                r1 = p.get("rotationEnd", 0) + var("rotationEndVariance")
                a = math.radians(p.get("angle", 0) + var("angleVariance"))
                part = {
                    "age": 0.0, "life": life, "c0": start, "c1": end, "s0": s0, "s1": s1, "r0": r0, "r1": r1,
                    "x": var("sourcePositionVariancex"), "y": var("sourcePositionVariancey"),
                }
                if p.get("emitterType", 0) == 1:
                    part["angle"] = a
                    part["radius"] = p.get("maxRadius", 0) + var("maxRadiusVariance")
                    part["dr"] = (p.get("minRadius", 0) + var("minRadiusVariance") - part["radius"]) / life
                    part["dps"] = math.radians(p.get("rotatePerSecond", 0) + var("rotatePerSecondVariance"))
                else:
                    sp = p.get("speed", 0) + var("speedVariance")
                    part["vx"], part["vy"] = math.cos(a) * sp, math.sin(a) * sp
                    part["radial"] = p.get("radialAcceleration", 0) + var("radialAccelVariance")
                    part["tangential"] = p.get("tangentialAcceleration", 0) + var("tangentialAccelVariance")
                live.append(part)
        for q in live:
            q["age"] += step
            if p.get("emitterType", 0) == 1:
                q["angle"] += q["dps"] * step
                q["radius"] += q["dr"] * step
                q["px"], q["py"] = math.cos(q["angle"]) * q["radius"], math.sin(q["angle"]) * q["radius"]
            else:
                d = math.hypot(q["x"], q["y"]) or 1.0
                nx, ny = q["x"] / d, q["y"] / d
                ax = p.get("gravityx", 0) + nx * q["radial"] - ny * q["tangential"]
                ay = p.get("gravityy", 0) + ny * q["radial"] + nx * q["tangential"]
                q["vx"] += ax * step
                q["vy"] += ay * step
                q["x"] += q["vx"] * step
                q["y"] += q["vy"] * step
        live = [q for q in live if q["age"] < q["life"]]
        t += step
    out = []
    for q in live:
        k = q["age"] / q["life"]
        col = tuple(a + (b - a) * k for a, b in zip(q["c0"], q["c1"]))
        x, y = (q["px"] + q["x"], q["py"] + q["y"]) if "px" in q else (q["x"], q["y"])
        out.append((x, y, q["s0"] + (q["s1"] - q["s0"]) * k, col, q["r0"] + (q["r1"] - q["r0"]) * k))
    return out


def snapshot_time(p):
    life = p["particleLifespan"]
    d = p.get("duration", -1)
    if d < 0:
        return max(1.5, life)
    return min(d + life, max(d, 0.0) + 0.3 * life)


def render(p, tex_rows, seed):
    rng = random.Random(seed)
    parts = simulate(p, snapshot_time(p), rng)
    img = [[[40.0, 52.0, 96.0] for _ in range(TILE)] for _ in range(TILE)]
    if parts:
        extent = max(max(abs(x) + s / 2, abs(y) + s / 2) for x, y, s, _, _ in parts)
    else:
        extent = 1
    scale = min(1.0, (TILE / 2 - 8) / max(extent, 1))
    additive = p.get("blendFuncDestination") == 1
    th = len(tex_rows)
    for x, y, size, (r, g, b, a), rot in parts:
        half = size * scale / 2
        if half < 0.5:
            continue
        cx, cy = TILE / 2 + x * scale, TILE / 2 - y * scale
        ca, sa = math.cos(math.radians(rot)), math.sin(math.radians(rot))
        for py in range(max(0, int(cy - half * 1.5)), min(TILE, int(cy + half * 1.5) + 1)):
            for px in range(max(0, int(cx - half * 1.5)), min(TILE, int(cx + half * 1.5) + 1)):
                dx, dy = (px + 0.5 - cx) / half, (py + 0.5 - cy) / half
                u, v = dx * ca - dy * sa, dx * sa + dy * ca  # rotated clockwise on screen
                if abs(u) >= 1 or abs(v) >= 1:
                    continue
                val, ta = tex_rows[int((v + 1) / 2 * th)][int((u + 1) / 2 * th)]
                alpha = ta * a
                if alpha <= 0:
                    continue
                pix = img[py][px]
                for i, c in enumerate((r, g, b)):
                    src = 255 * c * val
                    pix[i] = min(255.0, pix[i] + src * alpha) if additive else pix[i] * (1 - alpha) + src * alpha
    return img, len(parts), scale


def write_sheets(sheet_dir, effects, textures, png_raw):
    for i, (name, p) in enumerate(sorted(effects.items())):
        img, count, scale = render(p, textures[p["textureFileName"][:-4]], seed=1000 + i)
        raw = bytearray()
        for row in img:
            raw.append(0)
            for r, g, b in row:
                raw += bytes((round(r), round(g), round(b), 255))
        with open(f"{sheet_dir}/{name}.png", "wb") as f:
            f.write(png_raw(TILE, TILE, bytes(raw)))
    # The textures side by side on grey.
    names = sorted(textures)
    th = len(next(iter(textures.values())))
    w = len(names) * (th + 8) + 8
    raw = bytearray()
    for y in range(th + 16):
        raw.append(0)
        for x in range(w):
            k, off = divmod(x - 8, th + 8)
            ty = y - 8
            if 0 <= k < len(names) and 0 <= off < th and 0 <= ty < th:
                val, a = textures[names[k]][ty][off]
                g = 90 + (255 * val - 90) * a
            else:
                g = 90
            raw += bytes((round(g), round(g), round(g), 255))
    with open(f"{sheet_dir}/textures.png", "wb") as f:
        f.write(png_raw(w, th + 16, bytes(raw)))

#!/usr/bin/env python3
"""Particle files of the game: assets/particles/effects.toml -> <out>/<name>.plist.

    make_particles.py <effects.toml> <out dir> [<sheet dir>]

Each table of the TOML file (other than [defaults]) is one effect; its keys are the property-list
keys of assets/particles/KEYS.md, with four short forms: startColor / startColorVariance /
finishColor / finishColorVariance = [r, g, b, a], gravity = [x, y], sourcePositionVariance = [x, y],
and texture = one of the texture names below. The textures are drawn here, white so that the
particle colours tint them, and embedded as textureImageData (base64 of a gzip'd PNG).

With a sheet dir, also writes textures.png (every texture) and effects.png (one frame of every
effect, simulated) there, to look at. Same input, same bytes.
Exit status 1 with "PARTICLES: <file>: [<effect>] <key>: ..." for a bad source.
"""
import base64
import gzip
import math
import plistlib
import struct
import sys
import tomllib
import zlib

TEX = 64  # texture side in pixels

# ---------------------------------------------------------------------------------------------
# Pictures: greyscale + alpha images as lists of rows of (value, alpha) floats in [0, 1].


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def draw(shape, size=TEX, ss=4):
    """Renders shape(u, v) -> (value, alpha) over u, v in [-1, 1], supersampled ss x ss."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            va = aa = 0.0
            for sy in range(ss):
                for sx in range(ss):
                    u = ((x + (sx + 0.5) / ss) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / ss) / size) * 2 - 1
                    val, a = shape(u, v)
                    va += val * a
                    aa += a
            n = ss * ss
            row.append((va / aa if aa else 1.0, aa / n))
        rows.append(row)
    return rows


def glow(u, v):
    r = math.hypot(u, v)
    return 1.0, max(0.0, math.exp(-r * r * 5.0) - 0.0067) / 0.9933


def dot(u, v):
    r = math.hypot(u, v)
    core = 1.0 - smoothstep(0.35, 0.55, r)
    halo = 0.45 * max(0.0, 1.0 - r) ** 2
    return 1.0, min(1.0, core + halo)


def spark(u, v):
    # A streak along x, bright in the middle, fading to both ends.
    along = max(0.0, 1.0 - abs(u)) ** 1.5
    across = math.exp(-(v * 6.0) ** 2)
    return 1.0, along * across


def star_points(u, v, points, inner, outer):
    r = math.hypot(u, v)
    a = math.atan2(v, u) + math.pi / 2
    seg = 2 * math.pi / points
    t = abs(((a % seg) / seg) * 2 - 1)  # 1 at a tip, 0 between tips
    edge = inner + (outer - inner) * t ** 2.2
    return r, edge


def star5(u, v):
    r, edge = star_points(u, -v, 5, 0.42, 0.95)
    body = 1.0 - smoothstep(edge - 0.06, edge + 0.02, r)
    halo = 0.25 * max(0.0, 1.0 - r) ** 2
    return 0.75 + 0.25 * (1.0 - r), min(1.0, body + halo)


def twinkle(u, v):
    cross = math.exp(-(u * 9.0) ** 2) * max(0.0, 1 - abs(v)) ** 2 + math.exp(-(v * 9.0) ** 2) * max(0.0, 1 - abs(u)) ** 2
    core = math.exp(-(u * u + v * v) * 14.0)
    return 1.0, min(1.0, cross + core)


def shard(u, v):
    # A long splinter of ice: a thin triangle with a bright edge and a clearer middle.
    y = (v + 1) / 2  # 0 at the tip, 1 at the base
    half = 0.05 + 0.38 * y
    d = abs(u + 0.1 * (y - 0.5)) / half if half else 2
    inside = (1.0 - smoothstep(0.85, 1.0, d)) * (1.0 - smoothstep(0.92, 1.0, y)) * smoothstep(0.0, 0.06, y)
    value = 0.7 + 0.3 * d
    return value, inside * (0.55 + 0.45 * d)


def chip(u, v):
    # A rounded, slightly bevelled square of rubble.
    q = max(abs(u), abs(v))
    body = 1.0 - smoothstep(0.62, 0.72, (abs(u) ** 4 + abs(v) ** 4) ** 0.25)
    light = 0.65 + 0.35 * smoothstep(0.7, -0.7, u + v)
    return light * (0.85 + 0.15 * (1 - q)), body


def confetti(u, v):
    body = (1.0 - smoothstep(0.75, 0.85, abs(u))) * (1.0 - smoothstep(0.36, 0.44, abs(v)))
    return 0.85 + 0.15 * (1 - abs(v) / 0.44), body


TEXTURES = {
    "glow": glow,
    "dot": dot,
    "spark": spark,
    "star": star5,
    "twinkle": twinkle,
    "shard": shard,
    "chip": chip,
    "confetti": confetti,
}


def png_bytes(rows):
    """RGBA PNG of a (value, alpha) picture: grey value in r, g, b."""
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for val, a in row:
            g = round(max(0.0, min(1.0, val)) * 255)
            raw += bytes((g, g, g, round(max(0.0, min(1.0, a)) * 255)))
    return png_raw(w, h, bytes(raw))


def png_raw(w, h, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# Effects.

GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 1, 770, 771

NUMBER_KEYS = {
    "duration", "maxParticles", "emissionRate", "particleLifespan", "particleLifespanVariance",
    "angle", "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "emitterType",
    "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
    "maxRadius", "maxRadiusVariance", "minRadius", "minRadiusVariance", "rotatePerSecond",
    "rotatePerSecondVariance", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
    "finishParticleSizeVariance", "rotationStart", "rotationStartVariance", "rotationEnd",
    "rotationEndVariance", "sourcePositionx", "sourcePositiony", "sourcePositionVariancex",
    "sourcePositionVariancey", "blendFuncSource", "blendFuncDestination",
}
INT_KEYS = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"}
COLOR_KEYS = {"startColor", "startColorVariance", "finishColor", "finishColorVariance"}
PAIR_KEYS = {"gravity": ("gravityx", "gravityy"),
             "sourcePositionVariance": ("sourcePositionVariancex", "sourcePositionVariancey")}
OTHER_KEYS = {"texture", "comment"}
CHANNELS = ("Red", "Green", "Blue", "Alpha")
BLENDS = {GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 768, 769, 772, 773, 774, 775}


class SourceError(Exception):
    pass


def expand(name, table, source):
    """The flat property list of one effect (defaults already merged)."""
    out = {}
    for key, value in table.items():
        where = f"{source}: [{name}] {key}"
        if key in COLOR_KEYS:
            if not (isinstance(value, list) and len(value) == 4 and all(isinstance(c, (int, float)) for c in value)):
                raise SourceError(f"{where}: wants [r, g, b, a]")
            for ch, c in zip(CHANNELS, value):
                if not 0.0 <= c <= 1.0:
                    raise SourceError(f"{where}: colour parts are 0 to 1")
                out[f"{key}{ch}"] = float(c)  # startColorRed, startColorVarianceRed, ...
        elif key in PAIR_KEYS:
            if not (isinstance(value, list) and len(value) == 2):
                raise SourceError(f"{where}: wants [x, y]")
            out[PAIR_KEYS[key][0]], out[PAIR_KEYS[key][1]] = float(value[0]), float(value[1])
        elif key in NUMBER_KEYS:
            if isinstance(value, bool) or not isinstance(value, (int, float)):
                raise SourceError(f"{where}: wants a number")
            out[key] = int(value) if key in INT_KEYS else float(value)
        elif key in OTHER_KEYS:
            pass
        else:
            raise SourceError(f"{where}: unknown key")
    tex = table.get("texture")
    if tex not in TEXTURES:
        raise SourceError(f"{source}: [{name}] texture: \"{tex}\" is none of {', '.join(sorted(TEXTURES))}")
    if out.get("maxParticles", 0) < 1:
        raise SourceError(f"{source}: [{name}] maxParticles: must be 1 or more")
    if out.get("particleLifespan", 0) <= 0:
        raise SourceError(f"{source}: [{name}] particleLifespan: must be above 0")
    if out.get("emitterType", 0) not in (0, 1):
        raise SourceError(f"{source}: [{name}] emitterType: 0 (gravity) or 1 (radius)")
    for k in ("blendFuncSource", "blendFuncDestination"):
        if out.get(k, 0) not in BLENDS:
            raise SourceError(f"{source}: [{name}] {k}: not a GL blend factor")
    # Unless given: a burst (finite duration) lets all its particles out within its duration,
    # a continuous emitter keeps its pool full.
    d = out.get("duration", -1.0)
    out.setdefault("emissionRate", out["maxParticles"] / (min(d, out["particleLifespan"]) if d > 0 else out["particleLifespan"]))
    out["configName"] = name
    out["textureFileName"] = f"{tex}.png"
    out["textureImageData"] = base64.b64encode(gzip.compress(TEXTURE_PNG[tex], compresslevel=9, mtime=0)).decode("ascii")
    return dict(sorted(out.items()))


TEXTURE_PNG = {}
TEXTURE_ROWS = {}


def build(source, out_dir, sheet_dir=None):
    with open(source, "rb") as f:
        try:
            data = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            raise SourceError(f"{source}: {e}")
    defaults = data.pop("defaults", {})
    for name, rows in TEXTURES.items():
        TEXTURE_ROWS[name] = draw(rows)
        TEXTURE_PNG[name] = png_bytes(TEXTURE_ROWS[name])
    effects = {}
    for name, table in data.items():
        if not isinstance(table, dict):
            raise SourceError(f"{source}: {name}: every effect is a [table]")
        merged = dict(defaults)
        merged.update(table)
        effects[name] = expand(name, merged, source)
    for name, plist in effects.items():
        with open(f"{out_dir}/{name}.plist", "wb") as f:
            plistlib.dump(plist, f, fmt=plistlib.FMT_XML, sort_keys=True)
    if sheet_dir:
        import particle_preview
        particle_preview.write_sheets(sheet_dir, effects, TEXTURE_ROWS, png_raw)
    return effects


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        effects = build(argv[1], argv[2], argv[3] if len(argv) == 4 else None)
    except SourceError as e:
        print(f"PARTICLES: {e}", file=sys.stderr)
        return 1
    print(f"PARTICLES: {len(effects)} effects: {', '.join(effects)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

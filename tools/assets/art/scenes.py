# Large pictures: backgrounds, the title logo, the level map with its path and decorations, tip
# screens and the lesson bubbles with their small board diagrams.
import math
import random
from kit import *
from icons import icon
import pieces

SKY = [(0, (120, 205, 255)), (0.6, (190, 235, 255)), (1, (255, 245, 220))]


def hills(ctx, w, h, base, colours, seed):
    rnd = random.Random(seed)
    for i, col in enumerate(colours):
        y0 = base + i * h * 0.06
        ctx.new_path()
        ctx.move_to(0, h)
        ctx.line_to(0, y0)
        x = 0
        while x < w:
            dx = rnd.uniform(160, 260)
            ctx.curve_to(x + dx * 0.3, y0 - rnd.uniform(30, 80), x + dx * 0.7, y0 - rnd.uniform(30, 80), x + dx, y0 + rnd.uniform(-10, 10))
            x += dx
        ctx.line_to(w, h)
        ctx.close_path()
        ctx.set_source_rgba(*rgb(col))
        ctx.fill()


def cloud_path(ctx, cx, cy, s):
    for (dx, dy, r) in ((-0.5, 0.1, 0.32), (-0.15, -0.15, 0.42), (0.3, -0.05, 0.36), (0.6, 0.15, 0.26), (0.05, 0.2, 0.35)):
        ctx.new_sub_path()
        ctx.arc(cx + dx * s, cy + dy * s, r * s, 0, 2 * math.pi)


def sky_clouds(ctx, w, h, n, seed, alpha=0.85):
    rnd = random.Random(seed)
    for i in range(n):
        cloud_path(ctx, rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(80, 150))
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.fill()


def confetti_pieces(ctx, w, h, n, seed, size=(26, 46), alpha=1.0, avoid=None):
    rnd = random.Random(seed)
    for i in range(n):
        k = rnd.randint(1, 5)
        r = rnd.uniform(*size) / 2
        x, y = rnd.uniform(30, w - 30), rnd.uniform(30, h - 30)
        if avoid and avoid[0] < x < avoid[2] and avoid[1] < y < avoid[3]:
            continue
        src = pieces.piece(int(r * 2.4), int(r * 2.4), {"colour": str(k), "open": str(rnd.randint(0, 1))})
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rnd.uniform(-0.4, 0.4))
        ctx.set_source_surface(src, -r * 1.2, -r * 1.2)
        ctx.paint_with_alpha(alpha)
        ctx.restore()


def background(w, h, p):
    """p1-01 (title), p5-01 (play and help), p20-kk (tip screens)."""
    scene = p.get("scene", "title")
    s, ctx = surface(w, h)
    if scene == "play":
        ctx.set_source(vgrad(0, h, [(0, (255, 200, 230)), (0.5, (200, 180, 255)), (1, (150, 210, 255))]))
        ctx.paint()
        rnd = random.Random(7)
        for i in range(60):
            x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(8, 40)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, rnd.uniform(0.08, 0.22))
            ctx.fill()
        # a soft board shadow where the board stands (board centred near y = 690 from the bottom)
        rrect(ctx, 40, h - 1090, w - 80, 800, 40)
        ctx.set_source_rgba(1, 1, 1, 0.22)
        ctx.fill()
        return s
    ctx.set_source(vgrad(0, h, SKY))
    ctx.paint()
    sky_clouds(ctx, w, h * 0.5, 7, 3 if scene == "title" else 11 + int(p.get("n", 0)))
    hills(ctx, w, h, h * 0.72, [(150, 220, 110), (110, 200, 90), (80, 175, 75)], 5 + int(p.get("n", 0)))
    if scene == "title":
        # sun burst behind the logo
        cx, cy = w / 2, h * 0.27
        for i in range(16):
            a = i * math.pi / 8
            ctx.move_to(cx, cy)
            ctx.arc(cx, cy, w, a, a + math.pi / 16)
            ctx.close_path()
        ctx.set_source_rgba(1, 1, 0.8, 0.25)
        ctx.fill()
        confetti_pieces(ctx, w, h * 0.95, 26, 21, avoid=(60, 180, 660, 820))
    return s


def logo(w, h, p):
    """p1-02: the game's name in round, bouncy letters."""
    s, ctx = surface(w, h)
    words = p.get("label", "LINK BUDDIES").split("|")
    cols = [PIECE[3], PIECE[1], PIECE[2], PIECE[4], PIECE[5]]
    ci = 0
    for row, word in enumerate(words):
        size = h * (0.42 if row == 0 else 0.34)
        y = h * (0.32 if row == 0 else 0.72)
        total = sum(text_extent(ctx, ch, size).x_advance for ch in word)
        x = w / 2 - total / 2
        for i, ch in enumerate(word):
            adv = text_extent(ctx, ch, size).x_advance
            if ch != " ":
                ctx.save()
                ctx.translate(x + adv / 2, y + math.sin(i * 1.3) * 6)
                ctx.rotate(math.sin(i * 2.1) * 0.08)
                col = cols[ci % 5]
                ci += 1
                text(ctx, ch, 0, 0, size, fill=vgrad(-size / 2, size / 2, [(0, lighter(col, 0.5)), (1, col)]),
                     stroke=(90, 40, 90), lw=size * 0.16)
                ctx.restore()
            x += adv
    sparkle(ctx, w * 0.9, h * 0.14, 22)
    sparkle(ctx, w * 0.08, h * 0.62, 15)
    return s


def tipscreen(w, h, p):
    """p20-kk: a full-screen tip shown between the map and play."""
    s = background(w, h, {"scene": "tip", "n": p.get("n", "0")})
    ctx = cairo.Context(s)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    rrect(ctx, 50, 260, w - 100, 520, 40)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(ORANGE))
    ctx.set_line_width(6)
    ctx.stroke()
    text(ctx, "TIP", w / 2, 300, 48, fill=ORANGE, stroke=(120, 60, 10))
    lines(ctx, p.get("label", "").split("|"), w / 2, 650, 36, fill=INK, stroke=None, max_w=w - 140)
    text(ctx, "Loading...", w / 2, h - 90, 34, fill=WHITE, stroke=(60, 110, 60))
    return s


def lesson(w, h, p):
    """p26-...: a lesson bubble, short words and a small board diagram with the chain to draw."""
    s, ctx = surface(w, h)
    path = lambda: rrect(ctx, 6, 6, w - 12, h - 18, 30)
    shadow(ctx, path, dy=6, alpha=0.3)
    path()
    ctx.set_source_rgba(1, 1, 1, 0.96)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(BLUE))
    ctx.set_line_width(5)
    ctx.stroke()
    grid = p.get("grid", "")
    gx = 24
    if grid:
        rows = grid.split("/")
        cell = float(p.get("cell", 36))
        gw, gh = cell * len(rows[0]), cell * len(rows)
        gy = (h - 12 - gh) / 2
        rrect(ctx, gx - 6, gy - 6, gw + 12, gh + 12, 12)
        ctx.set_source_rgba(*rgb((215, 225, 250)))
        ctx.fill()
        centres = {}
        for r, row in enumerate(rows):
            for c, ch in enumerate(row):
                x, y = gx + c * cell + cell / 2, gy + r * cell + cell / 2
                centres[(c, r)] = (x, y)
                if ch == "#":
                    continue
                rrect(ctx, x - cell / 2 + 1.5, y - cell / 2 + 1.5, cell - 3, cell - 3, 6)
                ctx.set_source_rgba(1, 1, 1, 0.9)
                ctx.fill()
                src = None
                sz = int(cell * 0.95)
                if ch in "12345":
                    src = pieces.piece(sz, sz, {"colour": ch})
                elif ch in "abcde":
                    src = pieces.piece(sz, sz, {"colour": str("abcde".index(ch) + 1), "open": "1"})
                elif ch == "R":
                    src = pieces.rainbow(sz, sz, {})
                elif ch in "HVB":
                    src = pieces.prop(sz, sz, {"colour": p.get("propcolour", "2"), "kind": {"H": "row", "V": "col", "B": "bomb"}[ch]})
                elif ch == "I":
                    src = pieces.ice(sz, sz, {})
                elif ch == "K":
                    src = pieces.block(sz, sz, {"strength": "2"})
                elif ch == "S":
                    src = pieces.spider(sz, sz, {})
                elif ch == "L":
                    src = pieces.piece(sz, sz, {"colour": p.get("lockcolour", "3")})
                elif ch == "k":
                    src = pieces.key(sz, sz, {"colour": p.get("lockcolour", "3")})
                if src is not None:
                    ctx.set_source_surface(src, x - sz / 2, y - sz / 2)
                    ctx.paint()
                if ch == "L":
                    lk = pieces.lock(sz, sz, {"colour": p.get("lockcolour", "3")})
                    ctx.set_source_surface(lk, x - sz / 2, y - sz / 2)
                    ctx.paint()
        path_cells = [tuple(int(v) for v in c.split(",")) for c in p.get("path", "").split()]
        if path_cells:
            ctx.new_path()
            for i, c in enumerate(path_cells):
                x, y = centres[c]
                (ctx.move_to if i == 0 else ctx.line_to)(x, y)
            ctx.set_source_rgba(1, 0.55, 0.1, 0.9)
            ctx.set_line_width(cell * 0.2)
            ctx.stroke()
            x, y = centres[path_cells[-1]]
            path_circle(ctx, x, y, cell * 0.16)
            ctx.set_source_rgba(1, 0.55, 0.1, 1)
            ctx.fill()
        gx = gx + gw + 24
    # icons and pieces laid over the card (see ui.extras) keep the words clear of them
    for k, v in p.items():
        if k.rstrip("0123456789") in ("icon", "piece") and k[-1:].isdigit():
            f = v.split(";")
            gx = max(gx, float(f[1]) + float(f[3]) + 18)
    rows = p.get("label", "").split("|")
    size = float(p.get("tsize", 30))
    tx = (gx + w - 16) / 2
    for i, row in enumerate(rows):
        y = (h - 12) / 2 + (i - (len(rows) - 1) / 2.0) * size * 1.3
        text(ctx, row, tx, y, size * (1.1 if i == 0 else 1.0), fill=(BLUE if i == 0 else INK), stroke=None,
             max_w=w - gx - 24)
    return s


def arrow_up(w, h, p):
    """p26-01-04: the bouncing arrow that points up at the goals or the moves."""
    s, ctx = surface(w, h)
    pts = [(w / 2, 4), (w - 6, h * 0.5), (w * 0.68, h * 0.5), (w * 0.68, h - 6), (w * 0.32, h - 6), (w * 0.32, h * 0.5), (6, h * 0.5)]
    path = lambda: (ctx.new_sub_path(), ctx.move_to(*pts[0]), [ctx.line_to(*q) for q in pts[1:]], ctx.close_path())
    shadow(ctx, path, dy=4)
    glossy(ctx, path, ORANGE, outline=(140, 60, 10), lw=5)
    return s


# ---- the level map ----

def map_section(w, h, p, levels, decos):
    """p23-01..03: one 720 x 2000 slice of the map (part 1 at the bottom), with the road through every
    level's place. levels: list of (x, y) in content coordinates (y up)."""
    part = int(p["part"])
    y0 = (part - 1) * 2000.0
    s, ctx = surface(w, h)
    themes = {1: [(0, (140, 215, 110)), (1, (190, 235, 140))],
              2: [(0, (190, 235, 140)), (0.5, (240, 220, 150)), (1, (180, 225, 245))],
              3: [(0, (180, 225, 245)), (1, (215, 200, 255))]}
    # gradient from the bottom (t = 0) to the top (t = 1) of this slice
    g = cairo.LinearGradient(0, h, 0, 0)
    for t, c in themes[part]:
        g.add_color_stop_rgba(t, *rgb(c))
    ctx.set_source(g)
    ctx.paint()
    rnd = random.Random(100 + part)
    # meadow dots, flowers and small stones
    for i in range(260):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        ctx.arc(x, y, rnd.uniform(2, 6), 0, 2 * math.pi)
        ctx.set_source_rgba(1, 1, 1, rnd.uniform(0.15, 0.4))
        ctx.fill()
    for i in range(70):
        x, y = rnd.uniform(10, w - 10), rnd.uniform(0, h)
        c = PIECE[rnd.randint(1, 5)]
        for j in range(5):
            a = j * 2 * math.pi / 5
            ctx.arc(x + math.cos(a) * 5, y + math.sin(a) * 5, 4, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(lighter(c, 0.3), 0.8))
            ctx.fill()
        ctx.arc(x, y, 3, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.95, 0.5, 1)
        ctx.fill()
    if part == 3:
        sky_clouds(ctx, w, h * 0.6, 8, 33, alpha=0.55)
    # the road: a smooth curve through all level points (drawn across slices; clipped by the image)
    pts = [(x, h - (y - y0)) for (x, y) in levels]
    pts = [(pts[0][0], pts[0][1] + 200)] + pts + [(pts[-1][0], pts[-1][1] - 300)]
    for lw, col in ((58, (150, 100, 60, 255)), (48, (250, 225, 170, 255)), (6, (255, 255, 255, 160))):
        ctx.new_path()
        ctx.move_to(*pts[0])
        for i in range(1, len(pts)):
            pa = pts[i - 1]
            pb = pts[i]
            pp = pts[i - 2] if i >= 2 else pa
            pn = pts[i + 1] if i + 1 < len(pts) else pb
            c1 = (pa[0] + (pb[0] - pp[0]) / 6.0, pa[1] + (pb[1] - pp[1]) / 6.0)
            c2 = (pb[0] - (pn[0] - pa[0]) / 6.0, pb[1] - (pn[1] - pa[1]) / 6.0)
            ctx.curve_to(c1[0], c1[1], c2[0], c2[1], pb[0], pb[1])
        ctx.set_source_rgba(*rgb(col[:3], col[3] / 255.0))
        ctx.set_line_width(lw)
        if lw == 6:
            ctx.set_dash([14, 22])
        ctx.stroke()
        ctx.set_dash([])
    return s


def cloud(w, h, p):
    """p23-10: a fog cloud over levels far ahead; white so that its colour cycle tints it, and
    translucent so that the locked buttons under it still show through. It is a haze of soft puffs,
    densest in the middle and fading out at every edge, without a hard outline; tinted, it reads as
    coloured mist drifting over the road, not as paint spilt on it."""
    s, ctx = surface(w, h)
    sz = min(w, h) * 0.55
    cx, cy = w / 2, h / 2
    puffs = ((-0.5, 0.1, 0.32), (-0.15, -0.15, 0.42), (0.3, -0.05, 0.36), (0.6, 0.15, 0.26), (0.05, 0.2, 0.35))
    for (dx, dy, r) in puffs:
        px, py, pr = cx + dx * sz, cy + dy * sz, r * sz * 1.15
        ctx.new_path()
        ctx.arc(px, py, pr, 0, 2 * math.pi)
        ctx.set_source(rgrad(px, py, pr * 0.05, pr,
                             [(0, (255, 255, 255, 120)), (0.6, (255, 255, 255, 80)), (1, (255, 255, 255, 0))]))
        ctx.fill()
    return s


def stone(w, h, p):
    """p24-kkk: the stepping stone under a level button on the map road."""
    s, ctx = surface(w, h)
    ctx.save()
    ctx.translate(w / 2, h / 2 + 8)
    ctx.scale(w / 2 - 4, h / 2 - 16)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0.45, 0.3, 0.15, 0.35)
    ctx.fill()
    return s


def deco(w, h, p):
    """p25-kk: one decoration beside the road, standing on its bottom centre."""
    kind = p["kind"]
    s, ctx = surface(w, h)
    cx, base = w / 2, h - 8
    ctx.save()
    ctx.translate(cx, base)
    ctx.scale(1, 0.25)
    ctx.arc(0, 0, w * 0.4, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0, 0, 0, 0.15)
    ctx.fill()
    if kind == "tree":
        ctx.rectangle(cx - 9, base - h * 0.4, 18, h * 0.4)
        ctx.set_source_rgba(*rgb((140, 90, 50))); ctx.fill()
        for (dx, dy, r) in ((0, -0.62, 0.3), (-0.2, -0.48, 0.22), (0.2, -0.48, 0.22)):
            glossy(ctx, lambda: path_circle(ctx, cx + dx * w, base + dy * h, r * w), (90, 190, 70), outline=(40, 110, 40), lw=3)
        for i in range(4):
            ctx.arc(cx + (i - 1.5) * w * 0.14, base - h * (0.5 + 0.1 * (i % 2)), 5, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb(PIECE[3])); ctx.fill()
    elif kind == "pine":
        ctx.rectangle(cx - 7, base - h * 0.2, 14, h * 0.2)
        ctx.set_source_rgba(*rgb((130, 80, 40))); ctx.fill()
        for i in range(3):
            yy = base - h * (0.18 + i * 0.22)
            ww = w * (0.42 - i * 0.1)
            glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx, yy - h * 0.3), ctx.line_to(cx + ww, yy), ctx.line_to(cx - ww, yy), ctx.close_path()),
                   (60, 160, 90), outline=(30, 90, 50), lw=3)
    elif kind == "mushroom":
        rrect(ctx, cx - w * 0.12, base - h * 0.45, w * 0.24, h * 0.45, 8)
        ctx.set_source_rgba(*rgb((255, 245, 225))); ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((150, 110, 80))); ctx.set_line_width(3); ctx.stroke()
        glossy(ctx, lambda: (ctx.new_sub_path(), ctx.arc(cx, base - h * 0.42, w * 0.42, math.pi, 2 * math.pi), ctx.close_path()),
               RED, outline=(130, 30, 30), lw=3)
        for (dx, dy) in ((-0.2, -0.58), (0.15, -0.66), (0.25, -0.5)):
            ctx.arc(cx + dx * w, base + dy * h, w * 0.06, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 1); ctx.fill()
    elif kind == "house":
        glossy(ctx, lambda: rrect(ctx, cx - w * 0.36, base - h * 0.5, w * 0.72, h * 0.5, 8), (255, 230, 180), outline=(150, 100, 60), lw=3)
        glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx - w * 0.46, base - h * 0.48), ctx.line_to(cx, base - h * 0.92),
                             ctx.line_to(cx + w * 0.46, base - h * 0.48), ctx.close_path()), (240, 100, 90), outline=(130, 40, 30), lw=3)
        rrect(ctx, cx - w * 0.09, base - h * 0.28, w * 0.18, h * 0.28, 6)
        ctx.set_source_rgba(*rgb((150, 90, 50))); ctx.fill()
        rrect(ctx, cx + w * 0.14, base - h * 0.4, w * 0.14, w * 0.14, 3)
        ctx.set_source_rgba(*rgb((140, 210, 255))); ctx.fill()
    elif kind == "flowers":
        rnd = random.Random(w * 31 + h)
        for i in range(7):
            x = cx + rnd.uniform(-w * 0.38, w * 0.38)
            y = base - rnd.uniform(h * 0.15, h * 0.55)
            ctx.move_to(x, base - 4); ctx.line_to(x, y)
            ctx.set_source_rgba(*rgb((60, 150, 50))); ctx.set_line_width(3); ctx.stroke()
            c = PIECE[rnd.randint(1, 5)]
            for j in range(5):
                a = j * 2 * math.pi / 5
                ctx.arc(x + math.cos(a) * 8, y + math.sin(a) * 8, 6, 0, 2 * math.pi)
                ctx.set_source_rgba(*rgb(c)); ctx.fill()
            ctx.arc(x, y, 5, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb((255, 240, 120))); ctx.fill()
    elif kind == "windmill":
        glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx - w * 0.2, base), ctx.line_to(cx - w * 0.12, base - h * 0.6),
                             ctx.line_to(cx + w * 0.12, base - h * 0.6), ctx.line_to(cx + w * 0.2, base), ctx.close_path()),
               (240, 235, 225), outline=(130, 110, 90), lw=3)
        hx, hy = cx, base - h * 0.62
        for i in range(4):
            ctx.save()
            ctx.translate(hx, hy)
            ctx.rotate(i * math.pi / 2 + 0.4)
            rrect(ctx, 4, -7, w * 0.36, 14, 4)
            ctx.restore()
            ctx.set_source_rgba(*rgb((210, 120, 80))); ctx.fill_preserve()
            ctx.set_source_rgba(*rgb((120, 60, 30))); ctx.set_line_width(2); ctx.stroke()
        ctx.arc(hx, hy, 7, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((120, 60, 30))); ctx.fill()
    elif kind == "sign":
        ctx.rectangle(cx - 5, base - h * 0.7, 10, h * 0.7)
        ctx.set_source_rgba(*rgb((140, 90, 50))); ctx.fill()
        glossy(ctx, lambda: rrect(ctx, cx - w * 0.42, base - h * 0.82, w * 0.84, h * 0.3, 8), (220, 170, 110), outline=(120, 70, 30), lw=3)
        text(ctx, p.get("label", "GO!"), cx, base - h * 0.67, h * 0.16, fill=WHITE, stroke=(120, 70, 30), max_w=w * 0.75)
    elif kind == "rock":
        glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx - w * 0.4, base), ctx.curve_to(cx - w * 0.45, base - h * 0.5, cx - w * 0.1, base - h * 0.75, cx + w * 0.1, base - h * 0.6),
                             ctx.curve_to(cx + w * 0.4, base - h * 0.55, cx + w * 0.45, base - h * 0.2, cx + w * 0.4, base), ctx.close_path()),
               (170, 170, 190), outline=(90, 90, 110), lw=3)
        ctx.arc(cx - w * 0.05, base - h * 0.6, 8, math.pi, 2 * math.pi)
        ctx.set_source_rgba(*rgb((90, 190, 70))); ctx.fill()
    elif kind == "castle":
        for dx in (-0.3, 0.3):
            glossy(ctx, lambda: rrect(ctx, cx + dx * w - w * 0.12, base - h * 0.75, w * 0.24, h * 0.75, 4), (230, 220, 245), outline=(120, 100, 150), lw=3)
            glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx + dx * w - w * 0.15, base - h * 0.74), ctx.line_to(cx + dx * w, base - h * 0.98),
                                 ctx.line_to(cx + dx * w + w * 0.15, base - h * 0.74), ctx.close_path()), PURPLE, outline=(70, 40, 120), lw=3)
        glossy(ctx, lambda: rrect(ctx, cx - w * 0.2, base - h * 0.55, w * 0.4, h * 0.55, 4), (240, 230, 250), outline=(120, 100, 150), lw=3)
        ctx.new_path()
        ctx.arc(cx, base - h * 0.15, w * 0.1, math.pi, 2 * math.pi)
        ctx.line_to(cx + w * 0.1, base); ctx.line_to(cx - w * 0.1, base); ctx.close_path()
        ctx.set_source_rgba(*rgb((130, 90, 60))); ctx.fill()
        ctx.move_to(cx, base - h * 0.55); ctx.line_to(cx, base - h * 0.78)
        ctx.set_source_rgba(*rgb((90, 70, 60))); ctx.set_line_width(3); ctx.stroke()
        ctx.move_to(cx, base - h * 0.78); ctx.line_to(cx + w * 0.18, base - h * 0.72); ctx.line_to(cx, base - h * 0.66); ctx.close_path()
        ctx.set_source_rgba(*rgb(PIECE[3])); ctx.fill()
    elif kind == "balloon":
        ctx.move_to(cx, base - h * 0.25); ctx.line_to(cx, base - h * 0.45)
        ctx.set_source_rgba(*rgb((120, 90, 60))); ctx.set_line_width(2); ctx.stroke()
        rrect(ctx, cx - w * 0.12, base - h * 0.3, w * 0.24, h * 0.16, 5)
        ctx.set_source_rgba(*rgb((180, 120, 60))); ctx.fill()
        glossy(ctx, lambda: path_circle(ctx, cx, base - h * 0.68, w * 0.34), PIECE[5], outline=darker(PIECE[5], 0.5), lw=3)
        for dx in (-0.16, 0, 0.16):
            ctx.move_to(cx + dx * w, base - h * 0.98); ctx.line_to(cx + dx * w * 0.6, base - h * 0.36)
        ctx.set_source_rgba(1, 1, 1, 0.6); ctx.set_line_width(3); ctx.stroke()
    return s


def launcher(w, h, p):
    """p9-14: the magic hat at the bottom of the board from which pre-level boosters fly."""
    s, ctx = surface(w, h)
    cx = w / 2
    glossy(ctx, lambda: (ctx.new_sub_path(), ctx.move_to(cx - w * 0.32, h * 0.78), ctx.line_to(cx - w * 0.26, h * 0.2),
                         ctx.curve_to(cx - w * 0.1, h * 0.1, cx + w * 0.1, h * 0.1, cx + w * 0.26, h * 0.2),
                         ctx.line_to(cx + w * 0.32, h * 0.78), ctx.close_path()), PURPLE, outline=(60, 30, 110), lw=4)
    rrect(ctx, cx - w * 0.3, h * 0.58, w * 0.6, h * 0.12, 4)
    ctx.set_source_rgba(*rgb(GOLD)); ctx.fill()
    glossy(ctx, lambda: (ctx.new_sub_path(), ctx.save(), ctx.translate(cx, h * 0.82), ctx.scale(w * 0.48, h * 0.12), ctx.arc(0, 0, 1, 0, 2 * math.pi), ctx.restore()),
           (110, 70, 190), outline=(60, 30, 110), lw=4)
    path_star(ctx, cx, h * 0.4, w * 0.1)
    ctx.set_source_rgba(*rgb(GOLD)); ctx.fill()
    for (x, y, r) in ((0.2, 0.12, 12), (0.82, 0.2, 9), (0.5, 0.05, 8)):
        sparkle(ctx, w * x, h * y + 8, r, (255, 240, 140))
    return s


def hammer(w, h, p):
    """p6-01-03: the big hammer that swings onto the target of booster 0 (its handle end at (0.2, 0.2))."""
    s, ctx = surface(w, h)
    ctx.save()
    ctx.translate(w * 0.2, h * 0.8)
    ctx.rotate(-math.pi / 4)
    rrect(ctx, -8, -h * 0.85, 16, h * 0.85, 6)
    ctx.set_source(vgrad(0, 0, [(0, (220, 160, 100)), (1, (170, 110, 60))]))
    ctx.set_source_rgba(*rgb((200, 140, 80)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((110, 60, 30)))
    ctx.set_line_width(3)
    ctx.stroke()
    glossy(ctx, lambda: rrect(ctx, -w * 0.3, -h * 0.98, w * 0.6, h * 0.3, 12), (180, 185, 205), outline=(60, 60, 80), lw=4)
    ctx.restore()
    return s


RECIPES = {"background": background, "logo": logo, "tipscreen": tipscreen, "lesson": lesson,
           "arrowup": arrow_up, "cloud": cloud, "stone": stone, "deco": deco, "launcher": launcher,
           "hammer": hammer}

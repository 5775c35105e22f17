# Interface art: panels, buttons, plates, banners, stars, slots, tiles, HUD parts and the extras that
# the screen sources lay over any element (insets, text lines, icons, mini pieces).
import math
from kit import *
from icons import icon, BOOSTERS, PRE_BOOSTERS
import pieces


def colour_of(p, default):
    c = p.get("colour", default)
    if isinstance(c, tuple):
        return c
    if c in BUTTON_COLOURS:
        return BUTTON_COLOURS[c]
    if "," in c:
        return tuple(int(v) for v in c.split(","))
    return default


def panel(w, h, p):
    """A dialog panel: shadow, warm border, cream body, a ribbon header with the title."""
    s, ctx = surface(w, h)
    head = colour_of(p, ORANGE)
    top = 46 if p.get("title") else 8
    body = lambda: rrect(ctx, 8, top, w - 16, h - top - 14, 34)
    shadow(ctx, body, dy=8, alpha=0.3)
    body()
    ctx.set_source_rgba(*rgb(darker(head, 0.35)))
    ctx.fill()
    rrect(ctx, 18, top + 10, w - 36, h - top - 34, 26)
    ctx.set_source(vgrad(top, h, [(0, CREAM), (1, CREAM2)]))
    ctx.fill()
    # soft polka dots for warmth
    ctx.save()
    rrect(ctx, 18, top + 10, w - 36, h - top - 34, 26)
    ctx.clip()
    ctx.set_source_rgba(1, 0.85, 0.6, 0.35)
    for y in range(int(top) + 40, h, 64):
        for x in range(40 + (y // 64 % 2) * 32, w, 64):
            ctx.arc(x, y, 7, 0, 2 * math.pi)
            ctx.fill()
    ctx.restore()
    if p.get("title"):
        ribbon(ctx, w / 2, float(p.get("ribbony", top + 8)), min(w - 60, 460), 84, head, p["title"])
    return s


def ribbon(ctx, cx, cy, w, h, col, label, size=None):
    for sx in (-1, 1):
        ctx.new_path()
        x0 = cx + sx * w / 2
        ctx.move_to(x0 - sx * 20, cy - h * 0.25)
        ctx.line_to(x0 + sx * 34, cy - h * 0.25)
        ctx.line_to(x0 + sx * 18, cy + h * 0.12)
        ctx.line_to(x0 + sx * 34, cy + h * 0.5)
        ctx.line_to(x0 - sx * 20, cy + h * 0.5)
        ctx.close_path()
        ctx.set_source_rgba(*rgb(darker(col, 0.3)))
        ctx.fill()
    path = lambda: rrect(ctx, cx - w / 2, cy - h / 2, w, h, 22)
    shadow(ctx, path, dy=5)
    glossy(ctx, path, col, outline=darker(col, 0.45), lw=4)
    text(ctx, label, cx, cy + 2, size or h * 0.46, fill=WHITE, stroke=darker(col, 0.55), max_w=w - 40)


def button(w, h, p):
    """A pressable button: pill, round or square, with an icon and/or a label."""
    s, ctx = surface(w, h)
    col = colour_of(p, GREEN)
    shape = p.get("shape", "pill")
    pad = 4
    bh = h - pad * 2 - 6
    if shape == "round":
        r = min(w, h) / 2 - pad - 3
        path = lambda: path_circle(ctx, w / 2, h / 2 - 3, r)
    elif shape == "square":
        path = lambda: rrect(ctx, pad, pad, w - 2 * pad, bh, min(w, h) * 0.24)
    else:
        path = lambda: rrect(ctx, pad, pad, w - 2 * pad, bh, bh / 2)
    shadow(ctx, path, dy=6, alpha=0.3)
    glossy(ctx, path, col, outline=darker(col, 0.5), lw=4.5)
    path()
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.set_line_width(2)
    ctx.save()
    ctx.translate(0, 2)
    ctx.restore()
    cy = (h - 6) / 2
    label = p.get("label", "")
    ic = p.get("icon")
    isz = float(p.get("iconsize", 0.34 if label else 0.36))
    if ic and label:
        r = min(w, h) * isz
        ix = pad + 12 + r if p.get("iconside", "left") == "left" else w - pad - 12 - r
        icon(ctx, ic, ix, cy, r)
        lx = (ix + r + w - pad) / 2 if p.get("iconside", "left") == "left" else (pad + ix - r) / 2
        text(ctx, label, lx, cy, float(p.get("tsize", h * 0.36)), fill=WHITE, stroke=darker(col, 0.6),
             max_w=w - 2 * r - 50)
    elif ic:
        icon(ctx, ic, w / 2, cy, min(w, h) * isz)
    elif label:
        # The body's path is still open here (an icon consumes it); the label must not fill it.
        ctx.new_path()
        text(ctx, label, w / 2, cy, float(p.get("tsize", h * 0.38)), fill=WHITE, stroke=darker(col, 0.6), max_w=w - 40)
    return s


def plate(w, h, p):
    """An inset plate on a panel: lighter box with a thin border."""
    s, ctx = surface(w, h)
    col = colour_of(p, (255, 230, 190))
    path = lambda: rrect(ctx, 3, 3, w - 6, h - 6, float(p.get("radius", 22)))
    path()
    ctx.set_source(vgrad(0, h, [(0, lighter(col, 0.4)), (1, col)]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(darker(col, 0.35)))
    ctx.set_line_width(3)
    ctx.stroke()
    return s


def banner(w, h, p):
    """A ribbon banner with a word on it (level failed, bonus time, boosters)."""
    s, ctx = surface(w, h)
    col = colour_of(p, PINK)
    ribbon(ctx, w / 2, h / 2, w - 80, h * 0.72, col, p.get("label", ""), size=float(p.get("tsize", h * 0.36)))
    return s


def star(w, h, p):
    s, ctx = surface(w, h)
    icon(ctx, "star", w / 2, h / 2, min(w, h) * 0.46)
    sparkle(ctx, w * 0.72, h * 0.26, min(w, h) * 0.09)
    return s


def starbar(w, h, p):
    """p2-03: a plate holding three star sockets (left, middle raised and larger, right)."""
    s, ctx = surface(w, h)
    rrect(ctx, 10, h * 0.22, w - 20, h * 0.6, h * 0.3)
    ctx.set_source_rgba(*rgb((240, 200, 150)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((190, 130, 80)))
    ctx.set_line_width(4)
    ctx.stroke()
    for (x, y, r) in ((w / 2 - 130, h / 2 + 15, 52), (w / 2, h / 2 - 20, 64), (w / 2 + 130, h / 2 + 15, 52)):
        icon(ctx, "starempty", x, y, r)
    return s


def starrow(w, h, p):
    """p23-06..09: 0 to 3 stars earned on a level, shown under its map button."""
    n = int(p["stars"])
    s, ctx = surface(w, h)
    for i in range(3):
        x = w / 2 + (i - 1) * w * 0.3
        y = h / 2 + (0 if i == 1 else 4)
        icon(ctx, "star" if i < n else "starempty", x, y, h * (0.46 if i == 1 else 0.4))
    return s


def slot(w, h, p):
    """p3-kk-0x: a pre-level booster slot (normal with a count badge, selected frame, buy, picture)."""
    s, ctx = surface(w, h)
    state = p.get("state", "normal")
    ic = p.get("icon")
    if state == "picture":
        icon(ctx, ic, w / 2, h / 2, w * 0.32)
        return s
    col = {"normal": (120, 170, 255), "selected": GREEN, "buy": (200, 190, 180)}[state]
    path = lambda: rrect(ctx, 6, 6, w - 12, h - 12, 24)
    shadow(ctx, path, dy=5)
    glossy(ctx, path, col, outline=darker(col, 0.5), lw=4)
    rrect(ctx, 16, 16, w - 32, h - 32, 18)
    ctx.set_source_rgba(1, 1, 1, 0.5 if state != "selected" else 0.3)
    ctx.fill()
    if state in ("normal", "buy"):
        icon(ctx, ic, w / 2, h / 2, w * 0.3)
    if state == "normal":
        # count badge at (0.81, 0.83) of the slot, counted from the bottom-left
        bx, by = w * 0.81, h * (1 - 0.83)
        path_circle(ctx, bx, by, w * 0.16)
        ctx.set_source_rgba(*rgb(RED)); ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(WHITE)); ctx.set_line_width(3); ctx.stroke()
    if state == "buy":
        ctx.set_source_rgba(1, 1, 1, 0.45)
        rrect(ctx, 16, 16, w - 32, h - 32, 18)
        ctx.fill()
        path_circle(ctx, w * 0.8, h * 0.2, w * 0.16)
        ctx.set_source_rgba(*rgb(GREEN)); ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(WHITE)); ctx.set_line_width(3); ctx.stroke()
        text(ctx, "+", w * 0.8, h * 0.2, w * 0.24, fill=WHITE, stroke=None)
    if state == "selected":
        path_circle(ctx, w * 0.2, h * 0.8, w * 0.15)
        ctx.set_source_rgba(*rgb(WHITE)); ctx.fill()
        icon(ctx, "check", w * 0.2, h * 0.8, w * 0.13, colour=GREEN, ink=(30, 100, 30))
    return s


def day(w, h, p):
    """p28-kk / -01: a sign-in day; open tiles show the reward gem, grey tiles a question."""
    s, ctx = surface(w, h)
    grey = p.get("state") == "grey"
    col = (205, 200, 210) if grey else (255, 210, 90)
    path = lambda: rrect(ctx, 6, 6, w - 12, h - 12, 22)
    shadow(ctx, path, dy=5)
    glossy(ctx, path, col, outline=darker(col, 0.45), lw=4)
    text(ctx, p.get("label", ""), w / 2, 30, 24, fill=WHITE, stroke=darker(col, 0.55))
    if grey:
        path_circle(ctx, w / 2, h * 0.52, min(w, h) * 0.2)
        ctx.set_source_rgba(1, 1, 1, 0.5); ctx.fill()
    else:
        n = int(p.get("gems", 1))
        for i in range(n):
            icon(ctx, "gem", w / 2 + (i - (n - 1) / 2.0) * 34, h * 0.5, min(w, h) * 0.19)
    return s


def cursor(w, h, p):
    """p7-kk-01: the armed-booster hint around its use button, with a bubble above it."""
    s, ctx = surface(w, h)
    # The ring sits on the use button; "ringx" moves it off the picture's middle for a button near
    # the screen's edge, so that the bubble stays on the screen.
    cx, cy = w / 2 + float(p.get("ringx", 0)), h / 2
    r = float(p.get("ring", 58))
    for lw, a in ((14, 0.25), (7, 0.6), (3, 1)):
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source_rgba(1, 0.9, 0.3, a)
        ctx.set_line_width(lw)
        ctx.stroke()
    bw, bh = w - 20, 110
    by = cy - r - 34 - bh
    path = lambda: (rrect(ctx, 10, by, bw, bh, 30), ctx.move_to(cx - 18, by + bh - 2), ctx.line_to(cx, by + bh + 26), ctx.line_to(cx + 18, by + bh - 2), ctx.close_path())
    shadow(ctx, path, dy=4)
    path()
    ctx.set_source_rgba(*rgb(WHITE)); ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(ORANGE)); ctx.set_line_width(4); ctx.stroke()
    k = int(p["booster"])
    icon(ctx, BOOSTERS[k][0], 60, by + bh / 2, 34)
    lines(ctx, p.get("label", "").split("|"), (60 + 34 + w - 10) / 2, by + bh / 2, 26, fill=INK, stroke=None,
          max_w=bw - 110)
    return s


def topbar(w, h, p):
    """p5-03: the top bar of the play scene; goals on the left half, score and moves on the right."""
    s, ctx = surface(w, h)
    vis = float(p.get("visible", 720))      # the part of the bar that lies on the screen, from the left
    body = lambda: rrect(ctx, -40, -40, vis + 80, h + 40 - 6, 36)
    shadow(ctx, body, dy=6)
    body()
    ctx.set_source(vgrad(0, h, [(0, (120, 90, 200)), (1, (80, 55, 160))]))
    ctx.fill()
    for (x, y, bw, bh) in ((16, 14, 330, h - 40), (360, 14, vis - 376, h - 40)):
        rrect(ctx, x, y, bw, bh, 24)
        ctx.set_source_rgba(1, 1, 1, 0.18)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.5)
        ctx.set_line_width(2.5)
        ctx.stroke()
    text(ctx, "GOALS", 181, 34, 22, fill=(255, 240, 160), stroke=(60, 30, 110))
    text(ctx, "SCORE", 412, 34, 20, fill=(255, 240, 160), stroke=(60, 30, 110))
    return s


def movespanel(w, h, p):
    """p5-02: the moves counter card (the number sits in its lower half)."""
    s, ctx = surface(w, h)
    path = lambda: rrect(ctx, 6, 4, w - 12, h - 12, 24)
    shadow(ctx, path, dy=5)
    glossy(ctx, path, (255, 150, 60), outline=(150, 70, 20), lw=4)
    rrect(ctx, 20, h * 0.42, w - 40, h * 0.45, 14)
    ctx.set_source_rgba(0.35, 0.15, 0.05, 0.45)
    ctx.fill()
    text(ctx, "MOVES", w / 2, h * 0.24, h * 0.2, fill=WHITE, stroke=(150, 70, 20))
    return s


def hudpill(w, h, p):
    """p22-01..03: the lives, gold and masonry counters at the top of the map, with a plus."""
    s, ctx = surface(w, h)
    r = h / 2 - 6
    rrect(ctx, r, 10, w - r - 8, h - 20, (h - 20) / 2)
    ctx.set_source_rgba(0.2, 0.1, 0.3, 0.55)
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(3)
    ctx.stroke()
    icon(ctx, p["icon"], r + 6, h / 2, r)
    path_circle(ctx, w - 26, h / 2, 17)
    ctx.set_source_rgba(*rgb(GREEN)); ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 1); ctx.set_line_width(2.5); ctx.stroke()
    text(ctx, "+", w - 26, h / 2, 28, fill=WHITE, stroke=None)
    return s


def mapbutton(w, h, p):
    """p23-04 (open level) and p23-05 (locked level)."""
    s, ctx = surface(w, h)
    locked = p.get("state") == "locked"
    col = (170, 170, 185) if locked else (255, 120, 170)
    path = lambda: path_circle(ctx, w / 2, h / 2 - 2, w / 2 - 8)
    shadow(ctx, path, dy=5, alpha=0.35)
    glossy(ctx, path, col, outline=WHITE, lw=6)
    if locked:
        icon(ctx, "lock", w / 2, h / 2, w * 0.26)
    return s


def heart_half(w, h, p):
    """p16-10 / p16-11: the two halves of a broken heart, split along a zig-zag."""
    side = p.get("side", "left")
    s, ctx = surface(w, h)
    W = w * 2
    ctx.save()
    if side == "right":
        ctx.translate(-w, 0)
    zig = [(w + (10 if i % 2 else -10), h * 0.12 + i * h * 0.8 / 6) for i in range(7)]
    ctx.new_path()
    if side == "left":
        ctx.rectangle(0, 0, w, h)
        ctx.move_to(0, 0)
    region = lambda: None
    ctx.new_path()
    if side == "left":
        ctx.move_to(0, 0); ctx.line_to(zig[0][0], 0)
        for z in zig:
            ctx.line_to(*z)
        ctx.line_to(w, h); ctx.line_to(0, h)
    else:
        ctx.move_to(W, 0); ctx.line_to(zig[0][0], 0)
        for z in zig:
            ctx.line_to(*z)
        ctx.line_to(w, h); ctx.line_to(W, h)
    ctx.close_path()
    ctx.clip()
    glossy(ctx, lambda: path_heart(ctx, w, h * 0.5, min(W, h) * 0.47), (240, 60, 80), outline=(140, 20, 40), lw=5,
           bbox=(0, 0, W, h))
    ctx.restore()
    return s


def popup(w, h, p):
    """p8-01: the goal popup; the goal icons stand at 41 % of its height with their counts below."""
    s = panel(w, h, {"title": p.get("title", "GOALS"), "colour": p.get("colour", "blue")})
    return s


def notice(w, h, p):
    s = panel(w, h, {"title": p.get("title", ""), "colour": p.get("colour", "purple")})
    return s


RECIPES = {"panel": panel, "button": button, "plate": plate, "banner": banner, "star": star,
           "starbar": starbar, "starrow": starrow, "slot": slot, "day": day, "cursor": cursor,
           "topbar": topbar, "movespanel": movespanel, "hudpill": hudpill, "mapbutton": mapbutton,
           "hearthalf": heart_half, "popup": popup, "notice": notice}


def extras(s, p):
    """Lays the source's extra items over a finished element, in key order:
    insetN="x;y;w;h[;colour]"  textN="words;x;y;size[;colour[;align]]"  iconN="name;x;y;r"
    pieceN="kind;x;y;r[;open]"  (local pixels, origin top-left; '|' in words breaks lines)."""
    ctx = cairo.Context(s)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    keys = sorted(k for k in p if k[:-1] in ("inset", "text", "icon", "piece") or k[:-2] in ("inset", "text", "icon", "piece"))
    for k in keys:
        f = p[k].split(";")
        kind = k.rstrip("0123456789")
        if kind == "inset":
            x, y, w, h = (float(v) for v in f[:4])
            col = colour_of({"colour": f[4]}, (255, 230, 190)) if len(f) > 4 else (255, 230, 190)
            rrect(ctx, x, y, w, h, min(22, h / 2))
            ctx.set_source(vgrad(y, y + h, [(0, lighter(col, 0.4)), (1, col)]))
            ctx.fill_preserve()
            ctx.set_source_rgba(*rgb(darker(col, 0.35)))
            ctx.set_line_width(3)
            ctx.stroke()
        elif kind == "text":
            col = colour_of({"colour": f[4]}, INK) if len(f) > 4 and f[4] else INK
            align = f[5] if len(f) > 5 else "center"
            rows = f[0].split("|")
            size = float(f[3])
            stroke = None if col == INK else darker(col, 0.6)
            for i, row in enumerate(rows):
                text(ctx, row, float(f[1]), float(f[2]) + (i - (len(rows) - 1) / 2.0) * size * 1.3, size,
                     fill=col, stroke=stroke, align=align, max_w=s.get_width() - 30)
        elif kind == "icon":
            icon(ctx, f[0], float(f[1]), float(f[2]), float(f[3]))
        elif kind == "piece":
            kk = f[0]
            x, y, r = float(f[1]), float(f[2]), float(f[3])
            size = int(r * 2)
            if kk.isdigit():
                src = pieces.piece(size, size, {"colour": kk, "open": f[4] if len(f) > 4 else "0"})
            elif kk == "R":
                src = pieces.rainbow(size, size, {})
            elif kk.startswith("B"):
                src = pieces.prop(size, size, {"colour": kk[1:], "kind": "bomb"})
            elif kk.startswith("H"):
                src = pieces.prop(size, size, {"colour": kk[1:], "kind": "row"})
            elif kk.startswith("V"):
                src = pieces.prop(size, size, {"colour": kk[1:], "kind": "col"})
            elif kk == "M":
                src = pieces.monster(size, size, {})
            elif kk == "S":
                src = pieces.spider(size, size, {})
            elif kk == "I":
                src = pieces.ice(size, size, {})
            elif kk == "K":
                src = pieces.block(size, size, {"strength": "3"})
            elif kk == "N":
                src = pieces.net(size, size, {})
            elif kk.startswith("k"):
                src = pieces.key(size, size, {"colour": kk[1:]})
            else:
                raise ValueError("unknown mini piece " + kk)
            ctx.set_source_surface(src, x - r, y - r)
            ctx.paint()


def icon_only(w, h, p):
    """A lone icon filling the element (gems, coins, hearts)."""
    s, ctx = surface(w, h)
    icon(ctx, p["icon"], w / 2, h / 2, min(w, h) * 0.45)
    return s


RECIPES["icon"] = icon_only

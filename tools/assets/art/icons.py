# Icons shared by buttons, panels and pictures; each is drawn centred on (cx, cy) within radius r.
import math
from kit import *
import pieces


def _poly(ctx, pts):
    ctx.new_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def _fill_outline(ctx, col, outline, lw):
    ctx.set_source_rgba(*rgb(col))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(outline))
    ctx.set_line_width(lw)
    ctx.stroke()


def icon(ctx, name, cx, cy, r, colour=WHITE, ink=None):
    ink = ink or (60, 40, 40)
    lw = max(2.0, r * 0.12)
    if name == "heart":
        glossy(ctx, lambda: path_heart(ctx, cx, cy + r * 0.05, r * 0.95), (240, 60, 80), outline=(140, 20, 40), lw=lw)
    elif name == "coin":
        path = lambda: path_circle(ctx, cx, cy, r * 0.9)
        glossy(ctx, path, GOLD, outline=(160, 100, 10), lw=lw)
        path_circle(ctx, cx, cy, r * 0.62)
        ctx.set_source_rgba(*rgb((255, 230, 120)))
        ctx.set_line_width(lw * 0.8)
        ctx.stroke()
        path_star(ctx, cx, cy, r * 0.38, inner=0.5)
        ctx.set_source_rgba(*rgb((200, 130, 10)))
        ctx.fill()
    elif name == "gem":
        top = cy - r * 0.6
        pts = [(cx - r * 0.55, top), (cx + r * 0.55, top), (cx + r * 0.95, cy - r * 0.15), (cx, cy + r * 0.9), (cx - r * 0.95, cy - r * 0.15)]
        glossy(ctx, lambda: _poly(ctx, pts), GEM, outline=(20, 90, 150), lw=lw)
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.set_line_width(lw * 0.6)
        ctx.move_to(cx - r * 0.95, cy - r * 0.15)
        ctx.line_to(cx + r * 0.95, cy - r * 0.15)
        ctx.move_to(cx - r * 0.3, cy - r * 0.15)
        ctx.line_to(cx, cy + r * 0.85)
        ctx.line_to(cx + r * 0.3, cy - r * 0.15)
        ctx.stroke()
        sparkle(ctx, cx + r * 0.5, cy - r * 0.55, r * 0.3)
    elif name == "star":
        glossy(ctx, lambda: path_star(ctx, cx, cy + r * 0.05, r, inner=0.5), GOLD, outline=(170, 100, 0), lw=lw)
    elif name == "starempty":
        path_star(ctx, cx, cy + r * 0.05, r, inner=0.5)
        ctx.set_source_rgba(*rgb((200, 170, 140)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((150, 110, 80)))
        ctx.set_line_width(lw)
        ctx.stroke()
    elif name == "home":
        _poly(ctx, [(cx, cy - r * 0.8), (cx + r * 0.8, cy - r * 0.05), (cx + r * 0.55, cy - r * 0.05), (cx + r * 0.55, cy + r * 0.7),
                    (cx - r * 0.55, cy + r * 0.7), (cx - r * 0.55, cy - r * 0.05), (cx - r * 0.8, cy - r * 0.05)])
        _fill_outline(ctx, colour, ink, lw)
        rrect(ctx, cx - r * 0.17, cy + r * 0.2, r * 0.34, r * 0.5, r * 0.08)
        ctx.set_source_rgba(*rgb(ink))
        ctx.fill()
    elif name == "share":
        pts = [(cx + r * 0.55, cy - r * 0.55), (cx - r * 0.55, cy), (cx + r * 0.55, cy + r * 0.55)]
        # a fresh path: what the caller left (the button's own circle) must not be stroked with it
        ctx.new_path()
        ctx.set_source_rgba(*rgb(ink))
        ctx.set_line_width(lw * 2.4)
        ctx.move_to(*pts[0]); ctx.line_to(*pts[1]); ctx.line_to(*pts[2])
        ctx.stroke()
        ctx.set_source_rgba(*rgb(colour))
        ctx.set_line_width(lw * 1.2)
        ctx.move_to(*pts[0]); ctx.line_to(*pts[1]); ctx.line_to(*pts[2])
        ctx.stroke()
        for (x, y) in pts:
            path_circle(ctx, x, y, r * 0.26)
            _fill_outline(ctx, colour, ink, lw)
    elif name == "more":
        for i, (dx, dy) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
            rrect(ctx, cx + dx * r * 0.42 - r * 0.32, cy + dy * r * 0.42 - r * 0.32, r * 0.64, r * 0.64, r * 0.16)
            _fill_outline(ctx, [PIECE[1], PIECE[4], PIECE[2], PIECE[5]][i], ink, lw * 0.8)
    elif name == "help":
        path_circle(ctx, cx, cy, r * 0.85)
        _fill_outline(ctx, colour, ink, lw)
        text(ctx, "?", cx, cy + r * 0.02, r * 1.3, fill=BLUE, stroke=None)
    elif name in ("soundon", "soundoff"):
        _poly(ctx, [(cx - r * 0.75, cy - r * 0.3), (cx - r * 0.35, cy - r * 0.3), (cx + r * 0.15, cy - r * 0.75),
                    (cx + r * 0.15, cy + r * 0.75), (cx - r * 0.35, cy + r * 0.3), (cx - r * 0.75, cy + r * 0.3)])
        _fill_outline(ctx, colour, ink, lw)
        if name == "soundon":
            for rr in (0.45, 0.75):
                ctx.new_path()
                ctx.arc(cx + r * 0.1, cy, r * rr, -0.9, 0.9)
                ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(lw * 2.2); ctx.stroke()
                ctx.arc(cx + r * 0.1, cy, r * rr, -0.9, 0.9)
                ctx.set_source_rgba(*rgb(colour)); ctx.set_line_width(lw * 1.0); ctx.stroke()
        else:
            ctx.new_path()
            ctx.move_to(cx + r * 0.35, cy - r * 0.35); ctx.line_to(cx + r * 0.9, cy + r * 0.35)
            ctx.move_to(cx + r * 0.9, cy - r * 0.35); ctx.line_to(cx + r * 0.35, cy + r * 0.35)
            ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(lw * 2.4); ctx.stroke_preserve()
            ctx.set_source_rgba(*rgb(RED)); ctx.set_line_width(lw * 1.2); ctx.stroke()
    elif name == "play":
        _poly(ctx, [(cx - r * 0.45, cy - r * 0.7), (cx + r * 0.75, cy), (cx - r * 0.45, cy + r * 0.7)])
        _fill_outline(ctx, colour, ink, lw)
    elif name in ("replay", "restart"):
        ctx.new_path()
        ctx.arc(cx, cy, r * 0.6, -math.pi * 0.35, math.pi * 1.45)
        ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(lw * 3.2); ctx.stroke()
        ctx.arc(cx, cy, r * 0.6, -math.pi * 0.35, math.pi * 1.45)
        ctx.set_source_rgba(*rgb(colour)); ctx.set_line_width(lw * 1.8); ctx.stroke()
        a = -math.pi * 0.35
        ax, ay = cx + r * 0.6 * math.cos(a), cy + r * 0.6 * math.sin(a)
        _poly(ctx, [(ax - r * 0.05, ay - r * 0.45), (ax + r * 0.45, ay + r * 0.05), (ax - r * 0.3, ay + r * 0.25)])
        _fill_outline(ctx, colour, ink, lw)
    elif name in ("next", "back"):
        # "back" is "next" mirrored: the arrow points left.
        s = 1 if name == "next" else -1
        _poly(ctx, [(cx - s * r * 0.7, cy - r * 0.2), (cx, cy - r * 0.2), (cx, cy - r * 0.6), (cx + s * r * 0.75, cy),
                    (cx, cy + r * 0.6), (cx, cy + r * 0.2), (cx - s * r * 0.7, cy + r * 0.2)])
        _fill_outline(ctx, colour, ink, lw)
    elif name == "close":
        ctx.new_path()
        ctx.move_to(cx - r * 0.5, cy - r * 0.5); ctx.line_to(cx + r * 0.5, cy + r * 0.5)
        ctx.move_to(cx + r * 0.5, cy - r * 0.5); ctx.line_to(cx - r * 0.5, cy + r * 0.5)
        ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(r * 0.5); ctx.stroke_preserve()
        ctx.set_source_rgba(*rgb(colour)); ctx.set_line_width(r * 0.28); ctx.stroke()
    elif name == "pause":
        for dx in (-0.3, 0.3):
            rrect(ctx, cx + dx * r - r * 0.17, cy - r * 0.6, r * 0.34, r * 1.2, r * 0.12)
            _fill_outline(ctx, colour, ink, lw)
    elif name == "quit":
        rrect(ctx, cx - r * 0.6, cy - r * 0.75, r * 0.8, r * 1.5, r * 0.1)
        _fill_outline(ctx, (200, 130, 70), ink, lw)
        path_circle(ctx, cx + r * 0.05, cy, r * 0.08)
        ctx.set_source_rgba(*rgb(ink)); ctx.fill()
        _poly(ctx, [(cx + r * 0.25, cy - r * 0.15), (cx + r * 0.55, cy - r * 0.15), (cx + r * 0.55, cy - r * 0.4),
                    (cx + r * 0.95, cy), (cx + r * 0.55, cy + r * 0.4), (cx + r * 0.55, cy + r * 0.15), (cx + r * 0.25, cy + r * 0.15)])
        _fill_outline(ctx, colour, ink, lw * 0.8)
    elif name == "check":
        ctx.new_path()
        ctx.move_to(cx - r * 0.55, cy); ctx.line_to(cx - r * 0.12, cy + r * 0.45); ctx.line_to(cx + r * 0.6, cy - r * 0.45)
        ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(r * 0.45); ctx.stroke_preserve()
        ctx.set_source_rgba(*rgb(colour)); ctx.set_line_width(r * 0.25); ctx.stroke()
    elif name == "lock":
        ctx.new_path()
        ctx.arc(cx, cy - r * 0.2, r * 0.38, math.pi, 2 * math.pi)
        ctx.set_source_rgba(*rgb((90, 90, 100))); ctx.set_line_width(r * 0.22); ctx.stroke()
        path = lambda: rrect(ctx, cx - r * 0.62, cy - r * 0.2, r * 1.24, r * 0.95, r * 0.2)
        glossy(ctx, path, (250, 190, 40), outline=(130, 80, 20), lw=lw)
        path_circle(ctx, cx, cy + r * 0.2, r * 0.13)
        ctx.set_source_rgba(*rgb((110, 60, 10))); ctx.fill()
    elif name == "hammer":
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(math.pi / 4)
        rrect(ctx, -r * 0.12, -r * 0.35, r * 0.24, r * 1.25, r * 0.1)
        _fill_outline(ctx, (200, 140, 80), ink, lw)
        path = lambda: rrect(ctx, -r * 0.7, -r * 0.85, r * 1.4, r * 0.6, r * 0.14)
        glossy(ctx, path, (170, 175, 195), outline=(60, 60, 80), lw=lw)
        ctx.restore()
    elif name == "zap":
        _poly(ctx, [(cx + r * 0.15, cy - r * 0.95), (cx - r * 0.55, cy + r * 0.12), (cx - r * 0.02, cy + r * 0.12),
                    (cx - r * 0.2, cy + r * 0.95), (cx + r * 0.6, cy - r * 0.2), (cx + r * 0.05, cy - r * 0.2)])
        glossy(ctx, lambda: _poly(ctx, [(cx + r * 0.15, cy - r * 0.95), (cx - r * 0.55, cy + r * 0.12), (cx - r * 0.02, cy + r * 0.12),
                                          (cx - r * 0.2, cy + r * 0.95), (cx + r * 0.6, cy - r * 0.2), (cx + r * 0.05, cy - r * 0.2)]),
               (255, 220, 40), outline=(170, 90, 0), lw=lw)
        ctx.save()
        ctx.translate(cx + r * 0.5, cy + r * 0.55)
        ctx.scale(0.35, 0.35)
        pieces_monster_mini(ctx, r)
        ctx.restore()
    elif name == "colourbomb":
        pieces.rainbow_body(ctx, cx, cy + r * 0.1, r * 0.78, lw=lw)
        path_star(ctx, cx, cy + r * 0.1, r * 0.3)
        ctx.set_source_rgba(1, 1, 1, 1); ctx.fill()
        sparkle(ctx, cx + r * 0.7, cy - r * 0.7, r * 0.3, (255, 240, 120))
    elif name == "rocket":
        path = lambda: (ctx.new_sub_path(), ctx.move_to(cx, cy - r * 0.95),
                        ctx.curve_to(cx + r * 0.45, cy - r * 0.6, cx + r * 0.35, cy + r * 0.3, cx + r * 0.28, cy + r * 0.55),
                        ctx.line_to(cx - r * 0.28, cy + r * 0.55),
                        ctx.curve_to(cx - r * 0.35, cy + r * 0.3, cx - r * 0.45, cy - r * 0.6, cx, cy - r * 0.95), ctx.close_path())
        for sx in (-1, 1):
            _poly(ctx, [(cx + sx * r * 0.25, cy + r * 0.1), (cx + sx * r * 0.62, cy + r * 0.6), (cx + sx * r * 0.22, cy + r * 0.55)])
            _fill_outline(ctx, RED, ink, lw * 0.8)
        glossy(ctx, path, (235, 235, 245), outline=ink, lw=lw)
        path_circle(ctx, cx, cy - r * 0.25, r * 0.16)
        _fill_outline(ctx, GEM, ink, lw * 0.7)
        _poly(ctx, [(cx - r * 0.2, cy + r * 0.6), (cx, cy + r * 1.0), (cx + r * 0.2, cy + r * 0.6)])
        ctx.set_source_rgba(*rgb(ORANGE)); ctx.fill()
    elif name == "wand":
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(math.pi / 4)
        rrect(ctx, -r * 0.1, -r * 0.3, r * 0.2, r * 1.2, r * 0.08)
        _fill_outline(ctx, (80, 60, 120), ink, lw)
        ctx.restore()
        glossy(ctx, lambda: path_star(ctx, cx - r * 0.32, cy - r * 0.32, r * 0.55, inner=0.5), GOLD, outline=(170, 100, 0), lw=lw)
        for i, c in enumerate((PIECE[3], PIECE[2], PIECE[4])):
            sparkle(ctx, cx + r * (0.3 + 0.25 * i), cy - r * (0.75 - 0.3 * i), r * 0.18, c)
    elif name == "plus5":
        text(ctx, "+5", cx, cy, r * 1.25, fill=WHITE, stroke=(30, 120, 30), lw=r * 0.22)
    elif name == "lines":
        pieces.body(ctx, 4, cx, cy, r * 0.55, lw=lw)
        pieces.arrows(ctx, cx, cy, r * 0.62, True)
        pieces.arrows(ctx, cx, cy, r * 0.62, False)
    elif name == "bomb":
        ctx.save()
        ctx.translate(cx - r, cy - r)
        ctx.set_source_surface(pieces.prop(int(2 * r), int(2 * r), {"colour": "3", "kind": "bomb"}), 0, 0)
        ctx.paint()
        ctx.restore()
    elif name == "gift":
        path = lambda: rrect(ctx, cx - r * 0.75, cy - r * 0.25, r * 1.5, r * 1.0, r * 0.12)
        glossy(ctx, path, PINK, outline=(150, 40, 80), lw=lw)
        rrect(ctx, cx - r * 0.85, cy - r * 0.5, r * 1.7, r * 0.35, r * 0.1)
        _fill_outline(ctx, lighter(PINK, 0.2), (150, 40, 80), lw)
        ctx.rectangle(cx - r * 0.13, cy - r * 0.5, r * 0.26, r * 1.25)
        ctx.set_source_rgba(*rgb(GOLD)); ctx.fill()
        for sx in (-1, 1):
            ctx.save()
            ctx.translate(cx + sx * r * 0.28, cy - r * 0.62)
            ctx.rotate(sx * 0.5)
            ctx.scale(r * 0.3, r * 0.16)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            _fill_outline(ctx, GOLD, (160, 100, 10), lw * 0.7)
    elif name == "clock":
        path_circle(ctx, cx, cy, r * 0.85)
        _fill_outline(ctx, WHITE, ink, lw * 1.4)
        ctx.new_path()
        ctx.move_to(cx, cy); ctx.line_to(cx, cy - r * 0.55)
        ctx.move_to(cx, cy); ctx.line_to(cx + r * 0.4, cy + r * 0.1)
        ctx.set_source_rgba(*rgb(ink)); ctx.set_line_width(lw * 1.3); ctx.stroke()
    elif name == "trophy":
        path = lambda: (ctx.new_sub_path(), ctx.move_to(cx - r * 0.6, cy - r * 0.75), ctx.line_to(cx + r * 0.6, cy - r * 0.75),
                        ctx.curve_to(cx + r * 0.6, cy + r * 0.1, cx + r * 0.2, cy + r * 0.25, cx, cy + r * 0.25),
                        ctx.curve_to(cx - r * 0.2, cy + r * 0.25, cx - r * 0.6, cy + r * 0.1, cx - r * 0.6, cy - r * 0.75), ctx.close_path())
        for sx in (-1, 1):
            ctx.new_path()
            ctx.arc(cx + sx * r * 0.62, cy - r * 0.4, r * 0.25, 0, 2 * math.pi)
            ctx.set_source_rgba(*rgb((170, 100, 0))); ctx.set_line_width(lw * 1.2); ctx.stroke()
        glossy(ctx, path, GOLD, outline=(170, 100, 0), lw=lw)
        rrect(ctx, cx - r * 0.12, cy + r * 0.2, r * 0.24, r * 0.4, 2)
        _fill_outline(ctx, GOLD, (170, 100, 0), lw * 0.7)
        rrect(ctx, cx - r * 0.45, cy + r * 0.58, r * 0.9, r * 0.3, r * 0.08)
        _fill_outline(ctx, (170, 100, 40), (110, 60, 20), lw * 0.7)
    elif name == "snowflake":
        ctx.new_path()
        for i in range(6):
            a = i * math.pi / 3
            ctx.move_to(cx, cy)
            ctx.line_to(cx + r * 0.9 * math.cos(a), cy + r * 0.9 * math.sin(a))
            bx, by = cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a)
            for d in (-0.6, 0.6):
                ctx.move_to(bx, by)
                ctx.line_to(bx + r * 0.28 * math.cos(a + d), by + r * 0.28 * math.sin(a + d))
        ctx.set_source_rgba(*rgb((40, 110, 190))); ctx.set_line_width(lw * 2.2); ctx.stroke_preserve()
        ctx.set_source_rgba(*rgb((220, 245, 255))); ctx.set_line_width(lw * 1.1); ctx.stroke()
    elif name == "key":
        ctx.save()
        ctx.translate(cx - r, cy - r)
        ctx.set_source_surface(pieces.key(int(2 * r), int(2 * r), {"colour": "6"}), 0, 0)
        ctx.paint()
        ctx.restore()
    elif name == "movesbadge":
        path_circle(ctx, cx, cy, r * 0.9)
        _fill_outline(ctx, (90, 200, 255), ink, lw)
        text(ctx, "+5", cx, cy, r * 0.9, fill=WHITE, stroke=(20, 80, 140), lw=r * 0.14)
    elif name == "movescounter":
        # the moves counter as the play screen shows it: a pill with the count and the word under it,
        # one less after a chain (an arrow from 20 to 19), so it cannot be read as an offer of moves
        rrect(ctx, cx - r * 1.0, cy - r * 0.78, r * 2.0, r * 1.56, r * 0.4)
        _fill_outline(ctx, (255, 245, 225), ink, lw)
        text(ctx, "20", cx - r * 0.55, cy - r * 0.22, r * 0.62, fill=(150, 150, 160), stroke=None)
        text(ctx, "19", cx + r * 0.55, cy - r * 0.22, r * 0.7, fill=(40, 120, 200), stroke=None)
        ctx.new_path()
        ctx.move_to(cx - r * 0.17, cy - r * 0.22)
        ctx.line_to(cx - r * 0.02, cy - r * 0.22)
        ctx.set_source_rgba(*rgb(ink))
        ctx.set_line_width(max(2, r * 0.07))
        ctx.stroke()
        ctx.move_to(cx + r * 0.07, cy - r * 0.22)
        ctx.line_to(cx - r * 0.05, cy - r * 0.31)
        ctx.line_to(cx - r * 0.05, cy - r * 0.13)
        ctx.close_path()
        ctx.fill()
        text(ctx, "MOVES", cx, cy + r * 0.42, r * 0.34, fill=ink, stroke=None)
    elif name == "piece":
        pieces.body(ctx, int(colour[0]) if isinstance(colour, tuple) else 1, cx, cy, r)
    else:
        raise ValueError("unknown icon " + name)


def pieces_monster_mini(ctx, r):
    ctx.set_source_surface(pieces.monster(int(2 * r), int(2 * r), {}), -r, -r)
    ctx.paint()


# The five in-play boosters, in order 0 to 4, with their names and their one-line lessons.
BOOSTERS = [("hammer", "Hammer", "Smash any one piece or ice"),
            ("zap", "Monster Zap", "Zap every monster at once"),
            ("colourbomb", "Colour Bomb", "Clear every piece of one colour"),
            ("rocket", "Rocket", "Blast a whole column"),
            ("wand", "Magic Wand", "Give every piece a new colour")]

# The three pre-level boosters by their index k (k = 0 lines, 1 moves, 2 bombs).
PRE_BOOSTERS = {0: ("lines", "Line Blasters", "Two pieces start as line blasters"),
                1: ("plus5", "+5 Moves", "Start the level with 5 extra moves"),
                2: ("bomb", "Bombs", "Two pieces start as bombs")}

# Drawing kit of the picture generator: colours, rounded shapes, glossy fills, outlined text.
# All functions draw on a cairo context in image coordinates (origin top-left, y down, pixels).
import math
import cairo

FONT = "Comfortaa"


def rgb(c, a=1.0):
    """(r, g, b) in 0-255 to a cairo source tuple."""
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(c, t=0.35):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


# Palette: one warm, bright family for panels and buttons.
CREAM = (255, 248, 231)
CREAM2 = (255, 236, 200)
BROWN = (150, 84, 40)
ORANGE = (255, 150, 40)
PINK = (255, 105, 150)
GREEN = (86, 196, 64)
BLUE = (58, 150, 240)
RED = (235, 70, 70)
PURPLE = (150, 90, 220)
GOLD = (255, 196, 30)
GEM = (60, 200, 255)
WHITE = (255, 255, 255)
INK = (70, 40, 30)
GREY = (150, 150, 160)

BUTTON_COLOURS = {"green": GREEN, "blue": BLUE, "red": RED, "orange": ORANGE,
                  "pink": PINK, "purple": PURPLE, "gold": GOLD, "grey": GREY, "white": WHITE, "ink": INK, "teal": (30, 190, 170)}

# The five piece colours (kinds 1 to 5) and their silhouettes.
PIECE = {1: (255, 205, 20), 2: (90, 200, 60), 3: (240, 60, 70), 4: (40, 195, 235), 5: (215, 80, 215)}
SHAPE = {1: "star", 2: "square", 3: "heart", 4: "diamond", 5: "circle"}


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w), int(h))
    ctx = cairo.Context(s)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return s, ctx


def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *rgb(c[:3], c[3] / 255.0 if len(c) > 3 else 1.0))
    return g


def rgrad(cx, cy, r0, r1, stops):
    g = cairo.RadialGradient(cx, cy, r0, cx, cy, r1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *rgb(c[:3], c[3] / 255.0 if len(c) > 3 else 1.0))
    return g


# ---- shape paths (centred on cx, cy; r is the half size) ----

def path_circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def path_star(ctx, cx, cy, r, points=5, inner=0.5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = rot + i * math.pi / points
        x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()


def path_heart(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.move_to(cx, cy + r * 0.95)
    ctx.curve_to(cx - r * 0.55, cy + r * 0.55, cx - r * 1.05, cy + r * 0.1, cx - r * 1.0, cy - r * 0.35)
    ctx.curve_to(cx - r * 0.95, cy - r * 0.95, cx - r * 0.2, cy - r * 1.05, cx, cy - r * 0.5)
    ctx.curve_to(cx + r * 0.2, cy - r * 1.05, cx + r * 0.95, cy - r * 0.95, cx + r * 1.0, cy - r * 0.35)
    ctx.curve_to(cx + r * 1.05, cy + r * 0.1, cx + r * 0.55, cy + r * 0.55, cx, cy + r * 0.95)
    ctx.close_path()


def path_diamond(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.move_to(cx, cy - r)
    ctx.line_to(cx + r * 0.85, cy)
    ctx.line_to(cx, cy + r)
    ctx.line_to(cx - r * 0.85, cy)
    ctx.close_path()


def path_square(ctx, cx, cy, r):
    rrect(ctx, cx - r * 0.86, cy - r * 0.86, r * 1.72, r * 1.72, r * 0.42)


def path_shape(ctx, shape, cx, cy, r):
    {"star": lambda: path_star(ctx, cx, cy, r * 1.08, inner=0.55),
     "heart": lambda: path_heart(ctx, cx, cy + r * 0.05, r * 0.98),
     "diamond": lambda: path_diamond(ctx, cx, cy, r * 1.02),
     "square": lambda: path_square(ctx, cx, cy, r),
     "circle": lambda: path_circle(ctx, cx, cy, r * 0.92)}[shape]()


def glossy(ctx, path, base, outline=None, lw=4.0, top=None, bottom=None, shine=True, bbox=None):
    """Fill a path with a top-light gradient, outline it and lay a soft shine over its upper part."""
    path()
    x0, y0, x1, y1 = bbox or ctx.fill_extents()
    ctx.set_source(vgrad(y0, y1, [(0, top or lighter(base, 0.45)), (0.55, base), (1, bottom or darker(base, 0.18))]))
    ctx.fill_preserve()
    if outline is not None and lw > 0:
        ctx.set_source_rgba(*rgb(outline))
        ctx.set_line_width(lw)
        ctx.stroke()
    else:
        ctx.new_path()
    if shine:
        w, h = x1 - x0, y1 - y0
        ctx.save()
        path()
        ctx.clip()
        ctx.set_source(vgrad(y0, y0 + h * 0.5, [(0, (255, 255, 255, 150)), (1, (255, 255, 255, 0))]))
        ctx.translate(x0 + w * 0.5, y0 + h * 0.27)
        ctx.scale(w * 0.36, h * 0.19)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.fill()
        ctx.restore()


def shadow(ctx, path, dy=5, alpha=0.25):
    ctx.save()
    ctx.translate(0, dy)
    path()
    ctx.set_source_rgba(0, 0, 0, alpha)
    ctx.fill()
    ctx.restore()


def text_extent(ctx, s, size, bold=True):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    e = ctx.text_extents(s)
    return e


def text(ctx, s, cx, cy, size, fill=WHITE, stroke=INK, lw=None, bold=True, max_w=None, align="center"):
    """Draw one line of text centred on (cx, cy); shrinks to max_w; outline first, then fill."""
    if not s:
        return
    e = text_extent(ctx, s, size, bold)
    if max_w and e.width > max_w:
        size = size * max_w / e.width
        e = text_extent(ctx, s, size, bold)
    if align == "center":
        x = cx - e.width / 2 - e.x_bearing
    elif align == "left":
        x = cx - e.x_bearing
    else:
        x = cx - e.width - e.x_bearing
    y = cy - e.height / 2 - e.y_bearing
    ctx.move_to(x, y)
    ctx.text_path(s)
    if stroke is not None:
        ctx.set_source_rgba(*rgb(stroke[:3], stroke[3] / 255.0 if len(stroke) > 3 else 1.0))
        ctx.set_line_width(lw if lw is not None else max(2.0, size * 0.16))
        ctx.stroke_preserve()
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        ctx.set_source_rgba(*rgb(fill[:3], fill[3] / 255.0 if len(fill) > 3 else 1.0))
    ctx.fill()


def lines(ctx, rows, cx, cy, size, gap=1.25, **kw):
    """Several centred lines around (cx, cy)."""
    n = len(rows)
    for i, s in enumerate(rows):
        text(ctx, s, cx, cy + (i - (n - 1) / 2.0) * size * gap, size, **kw)


def sparkle(ctx, cx, cy, r, colour=WHITE, alpha=1.0):
    ctx.save()
    ctx.new_path()
    ctx.move_to(cx, cy - r)
    ctx.curve_to(cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy)
    ctx.curve_to(cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r)
    ctx.curve_to(cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy)
    ctx.curve_to(cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r)
    ctx.close_path()
    ctx.set_source_rgba(*rgb(colour, alpha))
    ctx.fill()
    ctx.restore()

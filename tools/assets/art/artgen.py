#!/usr/bin/env python3
# The picture generator: reads the screen sources of assets/art, renders every element, packs the
# laid-out pictures (".png1" names) into atlases with format-2 property lists, writes the stand-alone
# pictures (".png" names) and draws one contact sheet per screen.
#
# Atlases. A laid-out picture goes into the atlas named by its prefix ("p5-03.png1" into p5). A
# screen line may name an atlas of its own (atlas=NAME): then every picture defined on that screen
# goes there, the stand-alone ones too (as whole-picture frames of their own name), so that what a
# screen draws together comes from one texture; an element's own atlas=NAME overrides that, and
# atlas=file keeps a ".png" picture a file (an opaque background is drawn cheapest from a texture
# of its own). Such atlases have sides for which every frame edge is exact as a float texture
# coordinate (see exact_side) and their frames' borders are extruded into the padding (a filtered edge samples the frame's own edge pixels, as it would a picture of its own).
#
# Usage: artgen.py --src <assets/art> --out <res dir> --sheets <sheet dir> [--stamp <file>]
#
# Placement. Screens are designed on the 720 x 1280 portrait screen, points given with y up from the
# bottom-left corner. The framework puts a laid-out picture at its canvas position mapped through the
# gate (the 720 x 960 window of the canvas at (0, 160)): screen = (cx, (cy - 160) * 1280 / 960). So a
# "gate" element designed at screen point (x, y) gets canvas centre (x, 160 + 0.75 y). An element that
# the code places relative to another one ("rel:NAME": the canvas difference is used unscaled) gets
# canvas(NAME) + (its point - NAME's point). Map elements ("map") use the 720 x 6000 scroll content
# as their canvas directly. A picture inside a node ("gate" too) is mapped the same way into the
# node's own space.
import argparse
import hashlib
import io
import math
import os
import shlex
import struct
import sys

import cairo
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kit  # noqa: E402
import pieces  # noqa: E402
import ui  # noqa: E402
import scenes  # noqa: E402

SCREEN = (720, 1280)
MAP = (720, 6000)
GATE_Y = 160.0
GATE_SCALE = 960.0 / 1280.0
ATLAS_MAX = 2048
PAD = 2


class SourceError(Exception):
    pass


class Element:
    def __init__(self, name, recipe, params, screen, where):
        self.name = name
        self.recipe = recipe
        self.params = params
        self.screen = screen
        self.where = where
        self.size = None
        self.at = None
        self.place = params.pop("place", "file" if name.endswith(".png") else "gate")
        if "size" in params:
            w, h = params.pop("size").lower().split("x")
            self.size = (int(w), int(h))
        if "at" in params:
            x, y = params.pop("at").split(",")
            self.at = (float(x), float(y))
        self.desc = params.pop("--", "")
        self.atlas = params.pop("atlas", None)  # "file": stays a picture of its own on an atlas screen
        self.canvas_size = None  # a wider canvas for a picture that runs off the screen's edge
        if "canvas" in params:
            cw, ch = params.pop("canvas").lower().split("x")
            self.canvas_size = (int(cw), int(ch))
        self.canvas = None       # centre on the canvas, y up
        self.source = None       # canvas (sourceSize)
        self.image = None        # PIL image


class Use:
    def __init__(self, name, params, screen, where):
        self.name = name
        self.place = params.get("place", "file" if name.endswith(".png") else "gate")
        self.at = tuple(float(v) for v in params["at"].split(",")) if "at" in params else None
        self.screen = screen
        self.where = where


class Screen:
    def __init__(self, name, params, where):
        self.name = name
        self.sheet = params.get("sheet", "screen")
        self.title = params.get("title", name)
        self.atlas = params.get("atlas")
        self.items = []          # Element or Use, in drawing order
        self.where = where


def parse_sources(src):
    screens, elements = [], {}
    for fn in sorted(os.listdir(src)):
        if not fn.endswith(".txt"):
            continue
        path = os.path.join(src, fn)
        screen = None
        with open(path, encoding="utf-8") as f:
            for ln, line in enumerate(f, 1):
                where = "%s:%d" % (fn, ln)
                desc = ""
                if " -- " in line:
                    line, desc = line.split(" -- ", 1)
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                try:
                    toks = shlex.split(line)
                except ValueError as e:
                    raise SourceError("%s: %s" % (where, e))
                params = {}
                for t in toks[2:]:
                    if "=" not in t:
                        raise SourceError("%s: '%s' is not key=value" % (where, t))
                    k, v = t.split("=", 1)
                    params[k] = v
                if toks[0] == "screen":
                    if len(toks) < 2:
                        raise SourceError("%s: screen needs a name" % where)
                    screen = Screen(toks[1], params, where)
                    screens.append(screen)
                    continue
                if screen is None:
                    raise SourceError("%s: element before any 'screen' line" % where)
                if len(toks) < 2:
                    raise SourceError("%s: want NAME RECIPE key=value ..." % where)
                name, recipe = toks[0], toks[1]
                if recipe == "use":
                    screen.items.append(Use(name, params, screen, where))
                    continue
                if name in elements:
                    raise SourceError("%s: %s already defined at %s" % (where, name, elements[name].where))
                params["--"] = desc.strip()
                e = Element(name, recipe, params, screen, where)
                if e.size is None:
                    raise SourceError("%s: %s has no size=WxH" % (where, name))
                elements[name] = e
                screen.items.append(e)
    return screens, elements


RECIPES = {}
for mod in (pieces, ui, scenes):
    RECIPES.update(mod.RECIPES)


def to_pil(s):
    s.flush()
    w, h = s.get_width(), s.get_height()
    return Image.frombuffer("RGBA", (w, h), bytes(s.get_data()), "raw", "BGRa", s.get_stride(), 1).copy()


def render(e, ctx):
    if e.recipe == "mapsection":
        s = scenes.map_section(e.size[0], e.size[1], e.params, ctx["levels"], ctx["decos"])
    elif e.recipe in RECIPES:
        s = RECIPES[e.recipe](e.size[0], e.size[1], e.params)
    else:
        raise SourceError("%s: unknown recipe '%s'" % (e.where, e.recipe))
    ui.extras(s, e.params)
    return to_pil(s)


def gate_canvas(p):
    return (p[0], GATE_Y + GATE_SCALE * p[1])


def gate_screen(c):
    return (c[0], (c[1] - GATE_Y) / GATE_SCALE)


def place_all(elements):
    def resolve(e, stack=()):
        if e.canvas is not None or e.place == "file":
            return
        if e.name in stack:
            raise SourceError("%s: placement of %s refers back to itself" % (e.where, e.name))
        if e.at is None:
            raise SourceError("%s: %s needs at=X,Y" % (e.where, e.name))
        if e.place == "gate":
            e.canvas, e.source = gate_canvas(e.at), e.canvas_size or SCREEN
        elif e.place == "map":
            e.canvas, e.source = e.at, MAP
        elif e.place.startswith("rel:"):
            ref = elements.get(e.place[4:])
            if ref is None or ref.place == "file":
                raise SourceError("%s: %s is placed relative to unknown laid-out picture %s" % (e.where, e.name, e.place[4:]))
            resolve(ref, stack + (e.name,))
            e.canvas = (ref.canvas[0] + e.at[0] - ref.at[0], ref.canvas[1] + e.at[1] - ref.at[1])
            e.source = ref.source
        else:
            raise SourceError("%s: unknown place '%s'" % (e.where, e.place))
    for e in elements.values():
        if e.name.endswith(".png1") and e.place == "file":
            raise SourceError("%s: %s is a laid-out picture and needs a placement" % (e.where, e.name))
        if e.name.endswith(".png") and e.place != "file":
            raise SourceError("%s: %s is a stand-alone picture (.png); only .png1 names are laid out" % (e.where, e.name))
        if not (e.name.endswith(".png") or e.name.endswith(".png1")):
            raise SourceError("%s: %s is neither a .png nor a .png1 name" % (e.where, e.name))
        resolve(e)
    frames = {e.name[:-1] for e in elements.values() if e.name.endswith(".png1")}
    for e in elements.values():
        if e.name.endswith(".png") and e.name in frames:
            raise SourceError("%s: %s is both a stand-alone picture and an atlas frame" % (e.where, e.name))


def screen_point(u, elements, positions):
    """Where a used element lands on the screen that uses it."""
    e = elements[u.name]
    if u.place == "gate":
        return gate_screen(e.canvas)
    if u.place.startswith("rel:"):
        ref = elements[u.place[4:]]
        rp = positions.get(ref.name, ref.at)
        return (rp[0] + e.canvas[0] - ref.canvas[0], rp[1] + e.canvas[1] - ref.canvas[1])
    if u.place == "file":
        return u.at
    raise SourceError("%s: unknown place '%s'" % (u.where, u.place))


def fmt(v):
    s = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def png_bytes(img):
    b = io.BytesIO()
    img.save(b, "PNG", compress_level=6)
    return b.getvalue()


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def exact_side(n, edges):
    """The least side from n up for which every edge e, as a texture coordinate e / side in float
    and back (times the side, in float), comes out as e again: the software renderer turns a
    quad's texture coordinates back into a whole-texel source rectangle and drops the fraction,
    so a coordinate that came back a hair short would take the texel row or column before."""
    while any(f32(f32(e / n) * n) != e for e in edges):
        n += 1
    return n


def pack(images, exact=False):
    """Shelf packing, tallest first. images: list of (key, PIL image). Returns ({key: (x, y)}, size).
    With `exact`, the sides are chosen so that every frame edge survives the trip through a float
    texture coordinate."""
    order = sorted(images, key=lambda kv: (-kv[1].height, -kv[1].width, kv[0]))
    width = min(ATLAS_MAX, max(256, max(i.width for _, i in order) + 2 * PAD))
    area = sum((i.width + 2 * PAD) * (i.height + 2 * PAD) for _, i in order)
    width = max(width, min(ATLAS_MAX, 1 << int(math.ceil(math.log2(max(1.0, math.sqrt(area)))))))
    pos, x, y, shelf = {}, PAD, PAD, 0
    for key, img in order:
        if x + img.width + PAD > width:
            x, y, shelf = PAD, y + shelf + PAD, 0
        pos[key] = (x, y)
        x += img.width + 2 * PAD
        shelf = max(shelf, img.height + PAD)
    height = y + shelf + PAD
    if exact:
        imgs = dict(order)
        width = exact_side(width, {e for k, (x, _) in pos.items() for e in (x, x + imgs[k].width)})
        height = exact_side(height, {e for k, (_, y) in pos.items() for e in (y, y + imgs[k].height)})
    if height > ATLAS_MAX or width > ATLAS_MAX:
        raise SourceError("atlas too large (%d x %d); split the screen" % (width, height))
    return pos, (width, height)


def extrude(sheet, img, x, y):
    """Repeats the picture's outermost rows and columns into the PAD pixels round it."""
    w, h = img.size
    for i in range(1, PAD + 1):
        sheet.paste(img.crop((0, 0, w, 1)), (x, y - i))
        sheet.paste(img.crop((0, h - 1, w, h)), (x, y + h - 1 + i))
    for i in range(1, PAD + 1):
        sheet.paste(sheet.crop((x, y - PAD, x + 1, y + h + PAD)), (x - i, y - PAD))
        sheet.paste(sheet.crop((x + w - 1, y - PAD, x + w, y + h + PAD)), (x + w - 1 + i, y - PAD))


def plist(frames, texture, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(frames):
        (x, y, w, h), (ox, oy), (sw, sh), (cx, cy) = frames[name]
        out += ['        <key>%s</key>' % name, '        <dict>',
                '            <key>frame</key>', '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '            <key>offset</key>', '            <string>{%s,%s}</string>' % (fmt(ox), fmt(oy)),
                '            <key>rotated</key>', '            <false/>',
                '            <key>sourceColorRect</key>',
                '            <string>{{%s,%s},{%d,%d}}</string>' % (fmt(cx - w / 2.0), fmt(sh - cy - h / 2.0), w, h),
                '            <key>sourceSize</key>', '            <string>{%d,%d}</string>' % (sw, sh),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', '        <string>%s</string>' % texture,
            '        <key>size</key>', '        <string>{%d,%d}</string>' % size,
            '        <key>textureFileName</key>', '        <string>%s</string>' % texture,
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out).encode("utf-8")


def atlas_group(e):
    """The atlas that holds the element, or None for a stand-alone picture file."""
    if e.atlas == "file":
        if e.name.endswith(".png1"):
            raise SourceError("%s: %s is a laid-out picture and lives in an atlas" % (e.where, e.name))
        return None
    if e.atlas:
        return e.atlas
    if e.screen.atlas:
        return e.screen.atlas
    return e.name.split("-")[0] if e.name.endswith(".png1") else None


def frame_name(e):
    return e.name[:-1] if e.name.endswith(".png1") else e.name


def write_atlases(elements, out):
    groups, screen_atlases = {}, set()
    for e in elements.values():
        g = atlas_group(e)
        if g is not None:
            groups.setdefault(g, []).append(e)
            if e.screen.atlas or e.atlas:
                screen_atlases.add(g)
    written = []
    for g, items in sorted(groups.items()):
        screen_atlas = g in screen_atlases
        unique, key_of = {}, {}
        for e in items:
            d = hashlib.sha1(e.image.tobytes() + repr(e.image.size).encode()).hexdigest()
            unique.setdefault(d, e.image)
            key_of[e.name] = d
        pos, size = pack(sorted(unique.items()), exact=screen_atlas)
        sheet = Image.new("RGBA", size, (0, 0, 0, 0))
        for d, img in unique.items():
            sheet.paste(img, pos[d])
            if screen_atlas:
                extrude(sheet, img, *pos[d])
        frames = {}
        for e in items:
            x, y = pos[key_of[e.name]]
            w, h = e.image.size
            if e.name.endswith(".png1"):
                sw, sh = e.source
                canvas = e.canvas
            else:
                # a whole picture: its own canvas, centred
                sw, sh = w, h
                canvas = (w / 2.0, h / 2.0)
            frames[frame_name(e)] = ((x, y, w, h), (canvas[0] - sw / 2.0, canvas[1] - sh / 2.0), (sw, sh), canvas)
        tex = "%s.png" % g
        write_if_changed(os.path.join(out, "atlas", tex), png_bytes(sheet))
        write_if_changed(os.path.join(out, "atlas", "%s.plist" % g), plist(frames, tex, size))
        written += ["atlas/" + tex, "atlas/%s.plist" % g]
    # atlases of an earlier layout: their frames would be recorded before the ones that replaced them
    folder = os.path.join(out, "atlas")
    for fn in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if "atlas/" + fn not in written and os.path.splitext(fn)[1] in (".png", ".plist"):
            os.remove(os.path.join(folder, fn))
    return written


# ---- contact sheets ----

def label_font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def tag(draw, x, y, s, font):
    box = draw.textbbox((x, y), s, font=font)
    draw.rectangle((box[0] - 2, box[1] - 1, box[2] + 2, box[3] + 1), fill=(0, 0, 0, 170))
    draw.text((x, y), s, font=font, fill=(255, 255, 120, 255))


def checker(size, step=16):
    img = Image.new("RGBA", size, (205, 205, 215, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, size[1], step):
        for x in range((y // step % 2) * step, size[0], step * 2):
            d.rectangle((x, y, x + step - 1, y + step - 1), fill=(225, 225, 235, 255))
    return img


def sheet_screen(screen, elements, path, font):
    positions = {}
    layers = []
    for it in screen.items:
        if isinstance(it, Use):
            e = elements.get(it.name)
            if e is None:
                raise SourceError("%s: use of undefined %s" % (it.where, it.name))
            p = screen_point(it, elements, positions)
            if it.at is not None and p is not None and (abs(p[0] - it.at[0]) > 2 or abs(p[1] - it.at[1]) > 2):
                raise SourceError("%s: %s lands at (%s, %s) on this screen, not at the (%s, %s) given" %
                                  (it.where, it.name, fmt(p[0]), fmt(p[1]), fmt(it.at[0]), fmt(it.at[1])))
        else:
            e = it
            p = e.at if e.place != "map" else None
        if p is None:
            continue
        positions[e.name] = p
        layers.append((e, p))
    img = checker(SCREEN)
    for e, p in layers:
        w, h = e.image.size
        img.alpha_composite(e.image, (int(round(p[0] - w / 2.0)), int(round(SCREEN[1] - p[1] - h / 2.0))))
    d = ImageDraw.Draw(img)
    for e, p in layers:
        w, h = e.image.size
        if (w, h) == SCREEN:
            continue
        tag(d, int(p[0] - w / 2.0) + 2, int(SCREEN[1] - p[1] - h / 2.0) + 2, e.name, font)
    tag(d, 6, 6, screen.title, font)
    write_if_changed(path, png_bytes(img.convert("RGB")))


def sheet_grid(screen, elements, path, font):
    items = [it if isinstance(it, Element) else elements[it.name] for it in screen.items]
    cell, cols = 150, 6
    rows = (len(items) + cols - 1) // cols
    img = checker((cols * cell, rows * cell + 30))
    d = ImageDraw.Draw(img)
    tag(d, 6, 6, screen.title, font)
    for i, e in enumerate(items):
        x0, y0 = (i % cols) * cell, 30 + (i // cols) * cell
        im = e.image
        if im.width > cell - 10 or im.height > cell - 30:
            f = min((cell - 10) / im.width, (cell - 30) / im.height)
            im = im.resize((max(1, int(im.width * f)), max(1, int(im.height * f))), Image.LANCZOS)
        img.alpha_composite(im, (x0 + (cell - im.width) // 2, y0 + (cell - 22 - im.height) // 2))
        tag(d, x0 + 3, y0 + cell - 20, e.name, font)
    write_if_changed(path, png_bytes(img.convert("RGB")))


def sheet_list(screen, elements, path, font):
    items = [it if isinstance(it, Element) else elements[it.name] for it in screen.items]
    width, x, y, row, places = 1220, 10, 30, 0, []
    for e in items:
        w, h = e.image.size
        if x + w + 10 > width:
            x, y, row = 10, y + row + 24, 0
        places.append((e, x, y))
        x += w + 12
        row = max(row, h)
    img = checker((width, y + row + 30))
    d = ImageDraw.Draw(img)
    tag(d, 6, 6, screen.title, font)
    for e, x, y in places:
        img.alpha_composite(e.image, (x, y))
        tag(d, x + 2, y + e.image.height + 3, e.name, font)
    write_if_changed(path, png_bytes(img.convert("RGB")))


def sheet_map(screen, elements, path, font):
    scale = 0.5
    W, H = int(MAP[0] * scale), int(MAP[1] * scale)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    for e in screen.items:
        if isinstance(e, Element) and e.recipe == "mapsection":
            part = int(e.params["part"])
            im = e.image.resize((int(e.image.width * scale), int(e.image.height * scale)), Image.LANCZOS)
            img.alpha_composite(im, (0, int(H - part * 2000 * scale)))
    button = elements.get("p23-04.png1")
    stars = elements.get("p23-07.png")
    d = ImageDraw.Draw(img)
    for e in screen.items:
        if not isinstance(e, Element) or e.place != "map":
            continue
        x, y = e.canvas
        im = e.image.resize((max(1, int(e.image.width * scale)), max(1, int(e.image.height * scale))), Image.LANCZOS)
        img.alpha_composite(im, (int(x * scale - im.width / 2), int(H - y * scale - im.height / 2)))
        if e.name.startswith("p24-") and button is not None:
            b = button.image.resize((int(button.image.width * scale), int(button.image.height * scale)), Image.LANCZOS)
            img.alpha_composite(b, (int(x * scale - b.width / 2), int(H - y * scale - b.height / 2)))
            n = e.name[4:-5]
            d.text((x * scale - 8, H - y * scale - 7), str(int(n)), font=font, fill=(255, 255, 255, 255))
        else:
            tag(d, int(x * scale), int(H - y * scale), e.name, font)
    write_if_changed(path, png_bytes(img.convert("RGB")))


def map_context(elements):
    levels = sorted(((int(e.name[4:-5]), e.canvas) for e in elements.values() if e.name.startswith("p24-")))
    decos = [e.canvas for e in elements.values() if e.name.startswith("p25-")]
    return {"levels": [c for _, c in levels], "decos": decos}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sheets", required=True)
    ap.add_argument("--stamp")
    a = ap.parse_args()
    try:
        screens, elements = parse_sources(a.src)
        place_all(elements)
        ctx = map_context(elements)
        for e in elements.values():
            try:
                e.image = render(e, ctx)
            except (ValueError, KeyError, IndexError) as err:
                raise SourceError("%s: %s: %s" % (e.where, e.name, err))
            if e.image.size != e.size:
                raise SourceError("%s: %s rendered at %s, want %s" % (e.where, e.name, e.image.size, e.size))
        written = write_atlases(elements, a.out)
        for e in sorted(elements.values(), key=lambda e: e.name):
            if e.place != "file":
                continue
            path = os.path.join(a.out, e.name)
            if atlas_group(e) is None:
                write_if_changed(path, png_bytes(e.image))
                written.append(e.name)
            elif os.path.exists(path):
                # a picture that has become an atlas frame: an old file of that name would shadow it
                os.remove(path)
        font = label_font(11)
        for sc in screens:
            path = os.path.join(a.sheets, sc.name + ".png")
            {"screen": sheet_screen, "grid": sheet_grid, "list": sheet_list, "map": sheet_map}[sc.sheet](sc, elements, path, font)
    except SourceError as err:
        sys.stderr.write("ART: %s\n" % err)
        return 1
    if a.stamp:
        # always rewritten, so that the build sees the step as done
        with open(a.stamp, "w") as f:
            f.write("\n".join(sorted(written)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

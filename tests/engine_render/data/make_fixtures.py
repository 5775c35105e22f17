#!/usr/bin/python3
# Writes the small fixtures of the render tests and the host's test scene: a bitmap font (AngelCode
# text .fnt + PNG page, DejaVu Sans Bold with a dark outline, kerning pairs measured with the
# font's own layout), a format-2 atlas with a trimmed and a rotated frame, and a particle file with
# an embedded gzip-compressed texture. Run once with Debian's python3 (python3-pil); the outputs
# are committed. Same inputs, same bytes.
import base64
import gzip
import io
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def save_png(img, name):
    img.save(os.path.join(HERE, name), optimize=False, compress_level=9)


def make_font():
    size, stroke = 28, 2
    font = ImageFont.truetype(FONT, size)
    ascent, descent = font.getmetrics()
    chars = [chr(c) for c in range(32, 127)]
    page = Image.new("RGBA", (512, 256), (0, 0, 0, 0))
    draw = ImageDraw.Draw(page)
    x, y, row_h = 1, 1, 0
    lines = []
    for ch in chars:
        adv = int(round(font.getlength(ch)))
        if ch == " ":
            lines.append(f"char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance={adv} page=0 chnl=15")
            continue
        l, t, r, b = font.getbbox(ch, stroke_width=stroke)
        w, h = r - l, b - t
        if x + w + 1 > page.width:
            x, y, row_h = 1, y + row_h + 1, 0
        draw.text((x - l, y - t), ch, font=font, fill=(255, 255, 255, 255), stroke_width=stroke,
                  stroke_fill=(40, 24, 70, 255))
        lines.append(f"char id={ord(ch)} x={x} y={y} width={w} height={h} xoffset={l} yoffset={t} "
                     f"xadvance={adv} page=0 chnl=15")
        x += w + 1
        row_h = max(row_h, h)
    kern = []
    firsts = "AFLPTVWYKRafkrtvwy"
    seconds = "AJTVWYacdegjmnopqrsuvwxyz.,"
    for a in firsts:
        for b in seconds:
            d = font.getlength(a + b) - font.getlength(a) - font.getlength(b)
            amount = int(round(d))
            if amount != 0:
                kern.append(f"kerning first={ord(a)} second={ord(b)} amount={amount}")
    out = [f'info face="DejaVu Sans Bold" size={size} bold=1 italic=0 charset="" unicode=1 stretchH=100 '
           f'smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline={stroke}',
           f"common lineHeight={ascent + descent} base={ascent} scaleW=512 scaleH=256 pages=1 packed=0",
           'page id=0 file="demo_font.png"',
           f"chars count={len(lines)}"] + lines + [f"kernings count={len(kern)}"] + kern
    with open(os.path.join(HERE, "demo_font.fnt"), "w") as f:
        f.write("\n".join(out) + "\n")
    save_png(page, "demo_font.png")


def make_atlas():
    # 128 x 128 texture holding three pictures:
    #  "gem.png"   48 x 48 at (0, 0), untrimmed;
    #  "leaf.png"  trimmed: a 40 x 24 picture from a 64 x 64 original, its centre offset by (6, -10);
    #  "arrow.png" 24 x 56 upright (pointing up), stored turned 90 degrees clockwise: 56 x 24 texels.
    tex = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
    d = ImageDraw.Draw(tex)
    d.polygon([(24, 1), (46, 12), (46, 36), (24, 47), (2, 36), (2, 12)], fill=(60, 200, 255, 255),
              outline=(255, 255, 255, 255))
    d.polygon([(24, 8), (38, 16), (24, 24), (10, 16)], fill=(200, 245, 255, 255))
    leaf = Image.new("RGBA", (40, 24), (0, 0, 0, 0))
    ld = ImageDraw.Draw(leaf)
    ld.ellipse((0, 0, 39, 23), fill=(80, 200, 60, 255))
    ld.line((2, 12, 37, 12), fill=(30, 110, 20, 255), width=2)
    tex.paste(leaf, (56, 0))
    arrow = Image.new("RGBA", (24, 56), (0, 0, 0, 0))
    ad = ImageDraw.Draw(arrow)
    ad.polygon([(12, 0), (23, 18), (16, 18), (16, 55), (8, 55), (8, 18), (0, 18)], fill=(255, 170, 40, 255))
    ad.rectangle((8, 46, 16, 55), fill=(200, 40, 40, 255))  # the tail is red: shows the orientation
    tex.paste(arrow.rotate(-90, expand=True), (0, 64))
    save_png(tex, "demo_atlas.png")
    plist = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>gem.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{48,48}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{48,48}}</string>
            <key>sourceSize</key><string>{48,48}</string>
        </dict>
        <key>leaf.png</key>
        <dict>
            <key>frame</key><string>{{56,0},{40,24}}</string>
            <key>offset</key><string>{6,-10}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{18,30},{40,24}}</string>
            <key>sourceSize</key><string>{64,64}</string>
        </dict>
        <key>arrow.png</key>
        <dict>
            <key>frame</key><string>{{0,64},{24,56}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{24,56}}</string>
            <key>sourceSize</key><string>{24,56}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>realTextureFileName</key><string>demo_atlas.png</string>
        <key>size</key><string>{128,128}</string>
        <key>textureFileName</key><string>demo_atlas.png</string>
    </dict>
</dict>
</plist>
"""
    with open(os.path.join(HERE, "demo_atlas.plist"), "w") as f:
        f.write(plist)


def make_particles():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    px = img.load()
    for y in range(32):
        for x in range(32):
            r = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 / 15.5
            a = max(0.0, 1.0 - r) ** 1.5
            px[x, y] = (255, 255, 255, int(round(255 * a)))
    buf = io.BytesIO()
    img.save(buf, format="PNG", compress_level=9)
    packed = gzip.compress(buf.getvalue(), compresslevel=9, mtime=0)
    data = base64.b64encode(packed).decode("ascii")
    keys = {
        "configName": ("string", "demo sparks"), "duration": ("real", -1), "maxParticles": ("integer", 120),
        "emissionRate": ("real", 60), "particleLifespan": ("real", 1.6), "particleLifespanVariance": ("real", 0.4),
        "emitterType": ("integer", 0), "sourcePositionx": ("real", 0), "sourcePositiony": ("real", 0),
        "sourcePositionVariancex": ("real", 20), "sourcePositionVariancey": ("real", 4),
        "angle": ("real", 90), "angleVariance": ("real", 30), "speed": ("real", 160), "speedVariance": ("real", 40),
        "gravityx": ("real", 0), "gravityy": ("real", -120), "radialAcceleration": ("real", 0),
        "radialAccelVariance": ("real", 0), "tangentialAcceleration": ("real", 0), "tangentialAccelVariance": ("real", 0),
        "maxRadius": ("real", 0), "maxRadiusVariance": ("real", 0), "minRadius": ("real", 0),
        "minRadiusVariance": ("real", 0), "rotatePerSecond": ("real", 0), "rotatePerSecondVariance": ("real", 0),
        "startParticleSize": ("real", 28), "startParticleSizeVariance": ("real", 8),
        "finishParticleSize": ("real", 6), "finishParticleSizeVariance": ("real", 2),
        "rotationStart": ("real", 0), "rotationStartVariance": ("real", 0), "rotationEnd": ("real", 0),
        "rotationEndVariance": ("real", 0),
        "startColorRed": ("real", 1), "startColorGreen": ("real", 0.8), "startColorBlue": ("real", 0.3),
        "startColorAlpha": ("real", 1), "startColorVarianceRed": ("real", 0), "startColorVarianceGreen": ("real", 0.2),
        "startColorVarianceBlue": ("real", 0.2), "startColorVarianceAlpha": ("real", 0),
        "finishColorRed": ("real", 1), "finishColorGreen": ("real", 0.2), "finishColorBlue": ("real", 0.1),
        "finishColorAlpha": ("real", 0), "finishColorVarianceRed": ("real", 0), "finishColorVarianceGreen": ("real", 0),
        "finishColorVarianceBlue": ("real", 0), "finishColorVarianceAlpha": ("real", 0),
        "blendFuncSource": ("integer", 770), "blendFuncDestination": ("integer", 1),
        "textureFileName": ("string", "demo_spark.png"), "textureImageData": ("string", data),
    }
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    for k in sorted(keys):
        t, v = keys[k]
        out.append(f"    <key>{k}</key>")
        out.append(f"    <{t}>{v}</{t}>")
    out += ["</dict>", "</plist>", ""]
    with open(os.path.join(HERE, "demo_sparks.plist"), "w") as f:
        f.write("\n".join(out))


make_font()
make_atlas()
make_particles()

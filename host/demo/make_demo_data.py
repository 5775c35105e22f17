#!/usr/bin/env python3
"""Writes the widget demo's tiled map and skeleton files into this folder (run by hand; the outputs
are kept in the repository): meadow.tmx with its tile set tiles.png, and buddy.json with its atlas
buddy.plist / buddy.png."""
import base64
import os
import struct
import zlib

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def tiles():
    img = Image.new("RGBA", (128, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 31], fill=(92, 170, 70, 255))          # grass
    for x, y in [(6, 8), (20, 5), (12, 22), (26, 20)]:
        d.line([x, y + 4, x + 2, y], fill=(60, 130, 50, 255), width=2)
    d.rectangle([32, 0, 63, 31], fill=(70, 130, 210, 255))        # water
    for y in (8, 20):
        d.arc([36, y - 4, 48, y + 4], 200, 340, fill=(200, 230, 255, 255), width=2)
        d.arc([48, y - 4, 60, y + 4], 200, 340, fill=(200, 230, 255, 255), width=2)
    d.rectangle([64, 0, 95, 31], fill=(150, 140, 130, 255))       # path stones
    for box in ([66, 2, 78, 13], [81, 4, 93, 15], [68, 17, 80, 29], [83, 18, 93, 29]):
        d.rounded_rectangle(box, 3, fill=(190, 180, 165, 255))
    d.rectangle([96, 0, 127, 31], fill=(92, 170, 70, 255))        # flower
    d.ellipse([104, 8, 120, 24], fill=(250, 220, 60, 255))
    d.ellipse([109, 13, 115, 19], fill=(230, 90, 60, 255))
    img.save(os.path.join(HERE, "tiles.png"))


def meadow():
    w, h = 10, 8
    ground = []
    for y in range(h):
        for x in range(w):
            gid = 1
            if 6 <= x <= 8 and 1 <= y <= 3:
                gid = 2
            if y == 5:
                gid = 3
            ground.append(gid)
    flowers = [0] * (w * h)
    for x, y in [(1, 1), (3, 2), (2, 6), (5, 7), (8, 6), (4, 0)]:
        flowers[y * w + x] = 4
    data = zlib.compress(b"".join(struct.pack("<I", g) for g in ground), 9)
    csv = ",\n".join(",".join(str(flowers[y * w + x]) for x in range(w)) for y in range(h))
    tmx = f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="orthogonal" renderorder="right-down" width="{w}" height="{h}" tilewidth="32" tileheight="32">
 <properties><property name="title" value="Meadow"/></properties>
 <tileset firstgid="1" name="meadow" tilewidth="32" tileheight="32" tilecount="4" columns="4">
  <image source="tiles.png" width="128" height="32"/>
  <tile id="1"><properties><property name="water" value="true"/></properties></tile>
 </tileset>
 <layer name="ground" width="{w}" height="{h}">
  <data encoding="base64" compression="zlib">{base64.b64encode(data).decode()}</data>
 </layer>
 <layer name="flowers" width="{w}" height="{h}">
  <data encoding="csv">
{csv}
</data>
 </layer>
 <objectgroup name="spots">
  <object id="1" name="start" x="32" y="192" width="64" height="32"/>
  <object id="2" name="pond" x="192" y="32" width="96" height="96"><ellipse/></object>
  <object id="3" name="fence" x="0" y="160"><polyline points="0,0 64,0 128,-16"/></object>
 </objectgroup>
</map>
"""
    with open(os.path.join(HERE, "meadow.tmx"), "w") as f:
        f.write(tmx)


def buddy():
    parts = {  # name: (x, y, w, h, draw)
        "buddy-body.png": (0, 0, 60, 70),
        "buddy-head.png": (64, 0, 56, 56),
        "buddy-arm.png": (0, 72, 44, 16),
        "buddy-leg.png": (48, 72, 18, 40),
        "buddy-body-blue.png": (72, 60, 54, 64),
    }
    img = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    x, y, w, h = parts["buddy-body.png"]
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], 18, fill=(240, 120, 60, 255), outline=(120, 50, 20, 255), width=3)
    x, y, w, h = parts["buddy-body-blue.png"]
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], 16, fill=(70, 140, 230, 255), outline=(20, 50, 120, 255), width=3)
    x, y, w, h = parts["buddy-head.png"]
    d.ellipse([x, y, x + w - 1, y + h - 1], fill=(255, 210, 160, 255), outline=(120, 70, 40, 255), width=3)
    d.ellipse([x + 14, y + 18, x + 22, y + 28], fill=(30, 30, 30, 255))
    d.ellipse([x + 34, y + 18, x + 42, y + 28], fill=(30, 30, 30, 255))
    d.arc([x + 16, y + 26, x + 40, y + 44], 20, 160, fill=(150, 40, 40, 255), width=3)
    x, y, w, h = parts["buddy-arm.png"]
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], 7, fill=(255, 210, 160, 255), outline=(120, 70, 40, 255), width=2)
    x, y, w, h = parts["buddy-leg.png"]
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], 7, fill=(80, 60, 140, 255), outline=(40, 30, 80, 255), width=2)
    img.save(os.path.join(HERE, "buddy.png"))
    frames = ""
    for name, (x, y, w, h) in parts.items():
        frames += f"""        <key>{name}</key>
        <dict>
            <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>
            <key>offset</key><string>{{0,0}}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{{{0,0}},{{{w},{h}}}}}</string>
            <key>sourceSize</key><string>{{{w},{h}}}</string>
        </dict>
"""
    plist = f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
{frames}    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>realTextureFileName</key><string>buddy.png</string>
        <key>size</key><string>{{128,128}}</string>
        <key>textureFileName</key><string>buddy.png</string>
    </dict>
</dict>
</plist>
"""
    with open(os.path.join(HERE, "buddy.plist"), "w") as f:
        f.write(plist)


SKELETON = """{
  "skeleton": { "name": "buddy" },
  "bones": [
    { "name": "root" },
    { "name": "hips", "parent": "root", "y": 60 },
    { "name": "body", "parent": "hips", "y": 10, "length": 60 },
    { "name": "head", "parent": "body", "y": 70 },
    { "name": "armL", "parent": "body", "x": -26, "y": 48, "rotation": 200 },
    { "name": "armR", "parent": "body", "x": 26, "y": 48, "rotation": -20 },
    { "name": "legL", "parent": "hips", "x": -14 },
    { "name": "legR", "parent": "hips", "x": 14 }
  ],
  "slots": [
    { "name": "legL", "bone": "legL", "attachment": "leg" },
    { "name": "legR", "bone": "legR", "attachment": "leg" },
    { "name": "armL", "bone": "armL", "attachment": "arm" },
    { "name": "body", "bone": "body", "attachment": "body" },
    { "name": "armR", "bone": "armR", "attachment": "arm" },
    { "name": "head", "bone": "head", "attachment": "head" }
  ],
  "skins": {
    "default": {
      "legL": { "leg": { "region": "buddy-leg.png", "y": -20 } },
      "legR": { "leg": { "region": "buddy-leg.png", "y": -20 } },
      "armL": { "arm": { "region": "buddy-arm.png", "x": 18 } },
      "armR": { "arm": { "region": "buddy-arm.png", "x": 18 } },
      "body": { "body": { "region": "buddy-body.png", "y": 30 } },
      "head": { "head": { "region": "buddy-head.png", "y": 22 } }
    },
    "blue": { "body": { "body": { "region": "buddy-body-blue.png", "y": 30 } } }
  },
  "events": { "step": {}, "wave": {} },
  "animations": {
    "walk": {
      "bones": {
        "hips": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 0.25, "x": 0, "y": 6 }, { "time": 0.5, "x": 0, "y": 0 },
                                 { "time": 0.75, "x": 0, "y": 6 }, { "time": 1, "x": 0, "y": 0 } ] },
        "legL": { "rotate": [ { "time": 0, "angle": 25 }, { "time": 0.5, "angle": -25 }, { "time": 1, "angle": 25 } ] },
        "legR": { "rotate": [ { "time": 0, "angle": -25 }, { "time": 0.5, "angle": 25 }, { "time": 1, "angle": -25 } ] },
        "armL": { "rotate": [ { "time": 0, "angle": -20 }, { "time": 0.5, "angle": 20 }, { "time": 1, "angle": -20 } ] },
        "armR": { "rotate": [ { "time": 0, "angle": -20 }, { "time": 0.5, "angle": 20 }, { "time": 1, "angle": -20 } ] },
        "head": { "rotate": [ { "time": 0, "angle": 4 }, { "time": 0.5, "angle": -4 }, { "time": 1, "angle": 4 } ] }
      },
      "events": [ { "time": 0, "name": "step" }, { "time": 0.5, "name": "step" } ]
    },
    "wave": {
      "bones": {
        "armR": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 0.3, "angle": 110 }, { "time": 0.6, "angle": 80 },
                              { "time": 0.9, "angle": 110 }, { "time": 1.2, "angle": 0 } ] },
        "body": { "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 0.6, "x": 1.05, "y": 0.95 }, { "time": 1.2, "x": 1, "y": 1 } ] }
      },
      "events": [ { "time": 0.6, "name": "wave" } ]
    }
  }
}
"""

if __name__ == "__main__":
    tiles()
    meadow()
    buddy()
    with open(os.path.join(HERE, "buddy.json"), "w") as f:
        f.write(SKELETON)

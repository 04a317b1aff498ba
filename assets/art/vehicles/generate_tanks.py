#!/usr/bin/env python3
"""Writes the tank art (assets/art/vehicles/tankN/skinK/*.svg, shared driver, hat, track and
effect sprites) and the vehicle templates (assets/vehicles/tankN.json) from one table of
tank shapes, so the physics bodies always match the drawings.

Art units: 100 SVG px per world unit; every part is drawn around its pivot, which is the
centre of its view box. Run from anywhere: python3 assets/art/vehicles/generate_tanks.py
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(os.path.dirname(HERE))
PX = 100.0
OUTLINE = "#1b1d24"
STROKE = 5.0  # ~2.5 screen px at the match camera's zoom
TYRE = "#2c2e35"
TYRE_LIGHT = "#474a54"

TRACK = 0.15  # track thickness (Chain.size)
SAG = 0.05    # how far the road wheels ride up on their springs when the tank stands

SLOTS = ["gun", "gunRecoil", "turret", "chassisLower", "chassisTop", "cogwheel", "smallWheel", "wheel", "suspension"]


# ---------------------------------------------------------------- svg helpers
def fmt(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def P(x, y):  # world -> svg px (y down)
    return f"{fmt(x * PX)},{fmt(-y * PX)}"


def poly(points, fill, stroke=OUTLINE, sw=STROKE, extra=""):
    pts = " ".join(P(x, y) for x, y in points)
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{pts}" fill="{fill}"{s}{extra}/>'


def circle(x, y, r, fill, stroke=OUTLINE, sw=STROKE):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    return f'<circle cx="{fmt(x * PX)}" cy="{fmt(-y * PX)}" r="{fmt(r * PX)}" fill="{fill}"{s}/>'


def ellipse(x, y, rx, ry, fill, stroke=None, sw=STROKE):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    return f'<ellipse cx="{fmt(x * PX)}" cy="{fmt(-y * PX)}" rx="{fmt(rx * PX)}" ry="{fmt(ry * PX)}" fill="{fill}"{s}/>'


def rect(x0, y0, x1, y1, fill, stroke=OUTLINE, sw=STROKE, rx=0.0):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round"' if stroke else ""
    x, y = min(x0, x1), max(y0, y1)
    return (f'<rect x="{fmt(x * PX)}" y="{fmt(-y * PX)}" width="{fmt(abs(x1 - x0) * PX)}" '
            f'height="{fmt(abs(y1 - y0) * PX)}" rx="{fmt(rx * PX)}" fill="{fill}"{s}/>')


def line(x0, y0, x1, y1, stroke, sw):
    return (f'<line x1="{fmt(x0 * PX)}" y1="{fmt(-y0 * PX)}" x2="{fmt(x1 * PX)}" y2="{fmt(-y1 * PX)}" '
            f'stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linecap="round"/>')


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def arc_points(cx, cy, rx, ry, a0, a1, n=10):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def svg(hw, hh, body, defs=""):
    """A view box of half-size (hw, hh) world units centred on the pivot."""
    w, h = hw * 2 * PX, hh * 2 * PX
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(w)}" height="{fmt(h)}" '
            f'viewBox="{fmt(-hw * PX)} {fmt(-hh * PX)} {fmt(w)} {fmt(h)}">{d}{body}</svg>\n')


def shade(hexcol, f):
    """Lighter (f > 0) or darker (f < 0) version of a colour."""
    r, g, b = int(hexcol[1:3], 16), int(hexcol[3:5], 16), int(hexcol[5:7], 16)
    if f >= 0:
        r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + f)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def bbox(points, pad):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return max(abs(min(xs)), abs(max(xs))) + pad, max(abs(min(ys)), abs(max(ys))) + pad


def inside(pt, points):
    x, y = pt
    c = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi + 1e-9) + xi:
            c = not c
        j = i
    return c


# ---------------------------------------------------------------- paints
# Three paints per tank: colours and markings change, the shape never does.
PAINTS = {
    "tank0": [dict(base="#6f9a3c", accent="#f2c14e", mark="number", trim="#3f5c22"),
              dict(base="#d3a55c", accent="#8a3b1e", mark="camo", camo="#a0713a", trim="#7b5628"),
              dict(base="#e4ecf2", accent="#2f7fd8", mark="stripes", trim="#8ea4b6")],
    "tank1": [dict(base="#8e5bc4", accent="#f5d23c", mark="diamonds", trim="#55317c"),
              dict(base="#4fa35a", accent="#f07c2b", mark="camo", camo="#2f6d3a", trim="#2e6334"),
              dict(base="#e0473f", accent="#ffffff", mark="stripes", trim="#8c221d")],
    "tank2": [dict(base="#5c6b4a", accent="#dcdcc8", mark="number", trim="#38422c"),
              dict(base="#7d8690", accent="#e6b422", mark="stripes", trim="#4b525a"),
              dict(base="#39404a", accent="#e03a3a", mark="camo", camo="#262b33", trim="#22262d")],
    "tank3": [dict(base="#d8572a", accent="#ffd23f", mark="flames", trim="#8e3213"),
              dict(base="#3a3a42", accent="#ff7b22", mark="flames", trim="#1f1f25"),
              dict(base="#f2e6c9", accent="#c8321e", mark="stripes", trim="#a89a79")],
    "tank4": [dict(base="#2f3640", accent="#c7ff3d", mark="skull", trim="#1b2027"),
              dict(base="#7a1f2b", accent="#f0f0f0", mark="skull", trim="#4a0f18"),
              dict(base="#5d6b35", accent="#e8e1c4", mark="camo", camo="#3e4a20", trim="#37411d")],
    "tank5": [dict(base="#2d7fa6", accent="#f4f4f4", mark="shark", trim="#1a4d66"),
              dict(base="#8fa3ad", accent="#d83b3b", mark="shark", trim="#5b6d76"),
              dict(base="#1f4e3d", accent="#f1c232", mark="stripes", trim="#11302a")],
    "tank6": [dict(base="#2c4f9e", accent="#6ff3ff", mark="bolt", trim="#17306a"),
              dict(base="#ececec", accent="#7a3cff", mark="bolt", trim="#a9a9b3"),
              dict(base="#1d1d24", accent="#ffe14d", mark="stripes", trim="#0d0d12")],
    "tank7": [dict(base="#7c6a4f", accent="#ff4f4f", mark="number", trim="#4e412f"),
              dict(base="#4b5d73", accent="#5cf0ff", mark="stripes", trim="#2d3949"),
              dict(base="#c6a13b", accent="#1f1f1f", mark="camo", camo="#8f7222", trim="#7c6420")],
    "tank8": [dict(base="#3c3c46", accent="#ff3355", mark="spider", trim="#22222a"),
              dict(base="#6b8f2e", accent="#f6e04a", mark="spider", trim="#415a17"),
              dict(base="#b04bd6", accent="#3ff0b4", mark="stripes", trim="#6c2387")],
}

# ---------------------------------------------------------------- tank shapes
# The short tanks carry their weight low and forward (the hull's centre of mass): driven into an
# enemy that stands its ground they climb its nose and settle back instead of rearing up onto
# their tilt limit. The long ones settle as they are; the Joker's tall wheels need it further
# forward.
LOW_COM = (0.2, -0.35)

# Hull origin (0, 0) is the hull body's centre; +x is the driving direction.
TANKS = {
    "tank0": dict(  # Cobra: low, light and quick; sloped glacis, small round turret.
        name="Cobra", type=0, wheelR=0.2, wheelY=-0.36, wheels=[-0.72, -0.24, 0.24, 0.72],
        sprocket=(-1.02, -0.26, 0.16), idler=(1.02, -0.26, 0.14),
        lower=[(-1.16, -0.2), (0.95, -0.2), (1.26, 0.02), (1.1, 0.14), (-1.12, 0.14), (-1.24, 0.0)],
        top=[(-0.95, 0.12), (0.72, 0.12), (0.52, 0.3), (-0.8, 0.3)],
        turret=dict(pos=(0.0, 0.42), shape="dome", w=0.52, h=0.26),
        barrel=dict(pivot=(0.32, 0.44), length=1.02, thick=0.09, tip="brake", angle=6),
        hatch=(-0.12, 0.62), exhaust=(-1.05, 0.22), mass=2.2, torque=5.0, hp_bar=0.95),
    "tank1": dict(  # Joker: chunky box with a big dome and a short fat mortar.
        name="Joker", type=1, wheelR=0.26, wheelY=-0.4, wheels=[-0.62, 0.0, 0.62],
        sprocket=(-0.98, -0.26, 0.17), idler=(0.98, -0.26, 0.17),
        lower=[(-1.1, -0.2), (1.0, -0.2), (1.14, 0.0), (1.08, 0.2), (-1.08, 0.2), (-1.16, 0.0)],
        top=[(-0.9, 0.18), (0.86, 0.18), (0.78, 0.34), (-0.82, 0.34)],
        turret=dict(pos=(-0.05, 0.5), shape="bulb", w=0.62, h=0.36),
        barrel=dict(pivot=(0.28, 0.58), length=0.62, thick=0.17, tip="flare", angle=30),
        hatch=(-0.2, 0.84), exhaust=(-1.0, 0.3), mass=2.6, torque=6.0, hp_bar=1.15, com=(0.3, -0.35)),
    "tank2": dict(  # Titan: tall armoured box with skirts and a twin machine gun.
        name="Titan", type=2, wheelR=0.18, wheelY=-0.4, wheels=[-0.84, -0.42, 0.0, 0.42, 0.84],
        sprocket=(-1.14, -0.26, 0.16), idler=(1.14, -0.26, 0.15),
        lower=[(-1.3, -0.26), (1.2, -0.26), (1.34, -0.08), (1.34, 0.22), (-1.3, 0.22), (-1.36, -0.08)],
        top=[(-1.1, 0.2), (1.0, 0.2), (0.9, 0.42), (-1.02, 0.42)],
        turret=dict(pos=(-0.05, 0.58), shape="box", w=0.7, h=0.3),
        barrel=dict(pivot=(0.38, 0.6), length=0.9, thick=0.06, tip="twin", angle=4),
        hatch=(-0.25, 0.8), exhaust=(-1.2, 0.36), mass=3.4, torque=8.0, hp_bar=1.1),
    "tank3": dict(  # Phoenix: rounded brawler, fuel drums on the back deck, flame nozzle.
        name="Phoenix", type=3, wheelR=0.22, wheelY=-0.38, wheels=[-0.66, -0.22, 0.22, 0.66],
        sprocket=(-0.98, -0.24, 0.16), idler=(0.98, -0.26, 0.15),
        lower=[(-1.1, -0.2), (0.98, -0.2), (1.18, -0.02), (1.02, 0.18), (-1.04, 0.18), (-1.18, 0.0)],
        top=[(-1.0, 0.16), (0.7, 0.16), (0.5, 0.3), (-0.5, 0.3), (-0.55, 0.44), (-1.02, 0.44)],
        turret=dict(pos=(0.1, 0.42), shape="wedge", w=0.5, h=0.24),
        barrel=dict(pivot=(0.36, 0.44), length=0.78, thick=0.12, tip="nozzle", angle=2),
        hatch=(-0.02, 0.62), exhaust=(-1.05, 0.5), drums=True, mass=2.6, torque=6.0, hp_bar=1.0, com=LOW_COM),
    "tank4": dict(  # Reaper: angular dark hull carrying a box launcher of missiles.
        name="Reaper", type=4, wheelR=0.21, wheelY=-0.38, wheels=[-0.76, -0.26, 0.26, 0.76],
        sprocket=(-1.06, -0.24, 0.16), idler=(1.06, -0.24, 0.15),
        lower=[(-1.2, -0.2), (1.0, -0.2), (1.3, 0.06), (1.14, 0.18), (-1.16, 0.18), (-1.3, 0.04)],
        top=[(-1.02, 0.16), (0.8, 0.16), (0.5, 0.34), (-0.86, 0.34)],
        turret=dict(pos=(-0.1, 0.46), shape="angular", w=0.56, h=0.24),
        barrel=dict(pivot=(0.05, 0.62), length=0.9, thick=0.3, tip="pod", angle=18),
        hatch=(-0.38, 0.64), exhaust=(-1.1, 0.26), mass=2.5, torque=6.0, hp_bar=1.1, com=LOW_COM),
    "tank5": dict(  # Barracuda: long low wedge with a very long barrel, turret set back.
        name="Barracuda", type=5, wheelR=0.19, wheelY=-0.34, wheels=[-0.86, -0.43, 0.0, 0.43, 0.86],
        sprocket=(-1.16, -0.22, 0.15), idler=(1.18, -0.24, 0.13),
        lower=[(-1.3, -0.18), (1.08, -0.18), (1.42, 0.02), (1.36, 0.1), (-1.24, 0.12), (-1.36, -0.02)],
        top=[(-1.1, 0.1), (1.1, 0.1), (0.4, 0.24), (-0.96, 0.24)],
        turret=dict(pos=(-0.3, 0.34), shape="low", w=0.56, h=0.2),
        barrel=dict(pivot=(-0.02, 0.36), length=1.6, thick=0.08, tip="brake", angle=3),
        hatch=(-0.46, 0.52), exhaust=(-1.18, 0.2), mass=2.4, torque=5.5, hp_bar=1.0, com=LOW_COM),
    "tank6": dict(  # Tesla: rounded hull, turret with a coil gun and a glowing sphere.
        name="Tesla", type=6, wheelR=0.23, wheelY=-0.38, wheels=[-0.68, -0.22, 0.22, 0.68],
        sprocket=(-1.0, -0.24, 0.16), idler=(1.0, -0.24, 0.16),
        lower=[(-1.12, -0.2), (1.02, -0.2), (1.2, 0.0), (1.06, 0.18), (-1.06, 0.18), (-1.2, 0.0)],
        top=[(-0.96, 0.16), (0.86, 0.16), (0.66, 0.32), (-0.8, 0.32)],
        turret=dict(pos=(-0.04, 0.46), shape="dome", w=0.54, h=0.28),
        barrel=dict(pivot=(0.28, 0.5), length=0.88, thick=0.08, tip="coil", angle=10),
        hatch=(-0.22, 0.7), exhaust=(-1.04, 0.24), mast=True, mass=2.6, torque=6.0, hp_bar=1.15, com=LOW_COM),
    "tank7": dict(  # Mammoth: the heavy: six wheels, a huge turret and a laser cannon.
        name="Mammoth", type=7, wheelR=0.22, wheelY=-0.44, wheels=[-1.1, -0.66, -0.22, 0.22, 0.66, 1.1],
        sprocket=(-1.44, -0.28, 0.19), idler=(1.44, -0.28, 0.18),
        lower=[(-1.6, -0.26), (1.44, -0.26), (1.66, -0.02), (1.6, 0.26), (-1.58, 0.26), (-1.68, -0.04)],
        top=[(-1.4, 0.24), (1.3, 0.24), (1.1, 0.48), (-1.26, 0.48)],
        turret=dict(pos=(-0.1, 0.68), shape="box", w=1.0, h=0.36),
        barrel=dict(pivot=(0.5, 0.7), length=1.2, thick=0.16, tip="lens", angle=4),
        hatch=(-0.45, 0.96), exhaust=(-1.5, 0.42), mass=4.2, torque=10.0, hp_bar=1.4),
    "tank8": dict(  # Arachno: round spider body on four legs, each ending in a wheel.
        name="Arachno", type=8, wheelR=0.2, wheelY=-0.46, wheels=[-0.8, -0.27, 0.27, 0.8],
        sprocket=(-1.06, -0.34, 0.14), idler=(1.06, -0.34, 0.14),
        lower=[(-0.66, -0.12), (0.66, -0.12), (0.8, 0.04), (0.66, 0.2), (-0.66, 0.2), (-0.8, 0.04)],
        top=arc_points(0.0, 0.16, 0.7, 0.3, 0, 180, 12),
        turret=dict(pos=(0.06, 0.5), shape="dome", w=0.42, h=0.22),
        barrel=dict(pivot=(0.3, 0.54), length=0.84, thick=0.1, tip="lens", angle=8),
        hatch=(-0.12, 0.7), exhaust=(-0.9, 0.3), legs=True, mass=2.5, torque=6.0, hp_bar=1.05,
        # It walks: four legs swing about their hips (the back pair mirrored, the inner pair
        # behind the body); each foot ends in a wheel. One leg drawing, hip at its pivot.
        walker=dict(hips=[(0.42, 0.1, 0.0, False, False), (0.16, 0.1, 0.5, False, True),
                          (-0.16, 0.1, 0.25, True, True), (-0.42, 0.1, 0.75, True, False)],
                    knee=(0.46, 0.36), foot=(0.3, -0.56), swing=14)),
}


# ---------------------------------------------------------------- part drawings
def gradient_fill(gid, base):
    return vgrad(gid, shade(base, 0.22), shade(base, -0.22))


def marking(t, paint, region, scale=1.0):
    """Markings on a hull side, kept inside `region` (a polygon)."""
    kind = paint["mark"]
    acc = paint["accent"]
    xs = [p[0] for p in region]
    ys = [p[1] for p in region]
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    h = (max(ys) - min(ys))
    out = []
    if kind == "camo":
        import random
        rnd = random.Random(sum(map(ord, t["name"])))
        for _ in range(40):
            x = rnd.uniform(min(xs), max(xs))
            y = rnd.uniform(min(ys), max(ys))
            rx, ry = rnd.uniform(0.07, 0.15) * scale, rnd.uniform(0.04, 0.07) * scale
            if all(inside(q, region) for q in [(x - rx, y), (x + rx, y), (x, y - ry), (x, y + ry)]):
                out.append(ellipse(x, y, rx, ry, paint["camo"]))
            if len(out) >= 7:
                break
    elif kind == "stripes":
        for i in range(3):
            x = cx + (i - 1) * 0.13 * scale
            pts = [(x - 0.04, cy - h * 0.3), (x + 0.02, cy - h * 0.3), (x + 0.08, cy + h * 0.3), (x + 0.02, cy + h * 0.3)]
            if all(inside(q, region) for q in pts):
                out.append(poly(pts, acc, stroke=None))
    elif kind == "number":
        # a roundel with a bar: reads as a unit number at phone size
        r = min(h * 0.34, 0.12) * scale
        out.append(circle(cx + 0.2, cy, r, acc, sw=3))
        out.append(rect(cx + 0.2 - r * 0.18, cy - r * 0.6, cx + 0.2 + r * 0.18, cy + r * 0.6, paint["trim"], stroke=None))
    elif kind == "diamonds":
        for i in range(3):
            x = cx - 0.3 + i * 0.3
            d = min(h * 0.3, 0.08)
            out.append(poly([(x, cy + d), (x + d, cy), (x, cy - d), (x - d, cy)], acc, sw=3))
    elif kind == "flames":
        x0 = max(xs) - 0.1
        pts = [(x0, cy - h * 0.25), (x0 - 0.5, cy - h * 0.3), (x0 - 0.32, cy - h * 0.1), (x0 - 0.62, cy),
               (x0 - 0.34, cy + h * 0.08), (x0 - 0.5, cy + h * 0.28), (x0, cy + h * 0.25)]
        if all(inside(q, region) for q in pts):
            out.append(poly(pts, acc, sw=3))
    elif kind == "skull":
        r = min(h * 0.3, 0.09)
        out.append(circle(cx, cy + r * 0.2, r, acc, sw=3))
        out.append(rect(cx - r * 0.5, cy - r * 1.0, cx + r * 0.5, cy - r * 0.3, acc, sw=3))
        out.append(circle(cx - r * 0.38, cy + r * 0.25, r * 0.25, paint["trim"], stroke=None))
        out.append(circle(cx + r * 0.38, cy + r * 0.25, r * 0.25, paint["trim"], stroke=None))
    elif kind == "shark":
        # a shark mouth at the front
        x1 = max(xs) - 0.05
        pts = [(x1, cy + h * 0.1), (x1 - 0.42, cy + h * 0.05), (x1 - 0.48, cy - h * 0.1), (x1 - 0.05, cy - h * 0.25)]
        if all(inside(q, region) for q in pts):
            out.append(poly(pts, "#7a1220", sw=3))
            for i in range(5):
                tx = x1 - 0.08 - i * 0.075
                out.append(poly([(tx, cy + h * 0.08), (tx - 0.03, cy - h * 0.02), (tx - 0.06, cy + h * 0.07)], "#ffffff", stroke=None))
            out.append(circle(x1 - 0.55, cy + h * 0.12, 0.03, "#111111", stroke=None))
    elif kind == "bolt":
        pts = [(cx + 0.05, cy + h * 0.32), (cx - 0.1, cy - h * 0.02), (cx + 0.0, cy - h * 0.02),
               (cx - 0.06, cy - h * 0.34), (cx + 0.12, cy + h * 0.06), (cx + 0.02, cy + h * 0.06)]
        out.append(poly(pts, acc, sw=3))
    elif kind == "spider":
        r = min(h * 0.22, 0.07)
        out.append(ellipse(cx, cy, r * 0.8, r * 1.1, acc))
        for s in (-1, 1):
            for k in range(3):
                a = math.radians(20 + k * 35)
                out.append(line(cx + s * r * 0.6, cy + r * 0.2 - k * r * 0.5,
                                cx + s * (r * 0.6 + 0.12 * math.cos(a)), cy + r * 0.6 - k * r * 0.8, acc, 4))
    return "".join(out)


def draw_chassis_lower(key, t, p):
    base = p["base"]
    pts = t["lower"]
    body = poly(pts, "url(#g)")
    ys = [q[1] for q in pts]
    # a darker belly band and a light top edge read as volume without clipping
    ymin, ymax = min(ys), max(ys)
    band = [(x, max(y, ymin)) for x, y in pts]
    inner = [(x * 0.92, ymin + (y - ymin) * 0.35 + 0.02) for x, y in band]
    body += poly(inner, shade(base, -0.28), stroke=None)
    body += line(pts[-2][0] + 0.05, ymax - 0.035, pts[3][0] - 0.05, ymax - 0.035, shade(base, 0.45), 4)
    # rivets along the side
    xs = [q[0] for q in pts]
    n = 6
    for i in range(n):
        x = min(xs) + 0.18 + (max(xs) - min(xs) - 0.36) * i / (n - 1)
        body += circle(x, ymin + (ymax - ymin) * 0.62, 0.022, shade(base, -0.4), stroke=None)
    region = [(x * 0.8, ymin + (y - ymin) * 0.8 + 0.03) for x, y in pts]
    body += marking(t, p, region)
    hw, hh = bbox(pts, 0.06)
    return svg(hw, hh, body, gradient_fill("g", base))


def draw_chassis_top(key, t, p):
    base = p["base"]
    pts = t["top"]
    body = ""
    if t.get("legs"):
        # the spider's abdomen: a dome with segment lines
        body += poly(pts + [(-0.7, 0.16)], "url(#g)")
        for k in range(1, 4):
            r = 0.7 * (1 - k * 0.22)
            arc = arc_points(0.0, 0.16, r * 0.9, 0.3 * (1 - k * 0.22), 20, 160, 8)
            for a, b in zip(arc, arc[1:]):
                body += line(a[0], a[1], b[0], b[1], shade(base, -0.3), 3)
        body += ellipse(-0.35, 0.3, 0.1, 0.05, p["accent"], stroke=OUTLINE, sw=3)
    else:
        body += poly(pts, "url(#g)")
        ys = [q[1] for q in pts]
        ymax = max(ys)
        xs = [q[0] for q in pts]
        # engine grille at the back of the deck
        gx = min(xs) + 0.12
        for i in range(4):
            body += line(gx + i * 0.07, ymax - 0.05, gx + i * 0.07, min(ys) + 0.04, shade(base, -0.35), 4)
        body += line(min(xs) + 0.05, ymax - 0.03, max(xs) - 0.1, ymax - 0.03, shade(base, 0.4), 3)
        # tool box / stowage, trim coloured
        bx = (min(xs) + max(xs)) / 2 + 0.2
        body += rect(bx - 0.16, min(ys) + 0.03, bx + 0.16, ymax - 0.03, p["trim"], sw=3, rx=0.02)
    if t.get("drums"):
        for i, x in enumerate((-0.92, -0.7)):
            body += rect(x - 0.1, 0.3, x + 0.1, 0.62, "url(#d)", rx=0.05)
            body += line(x - 0.1, 0.4, x + 0.1, 0.4, shade(p["trim"], -0.3), 3)
            body += line(x - 0.1, 0.52, x + 0.1, 0.52, shade(p["trim"], -0.3), 3)
        body += poly([(-0.78, 0.62), (-0.74, 0.7), (-0.66, 0.7), (-0.7, 0.62)], p["accent"], sw=3)
    hw, hh = bbox(pts + ([(-1.02, 0.72)] if t.get("drums") else []), 0.06)
    defs = gradient_fill("g", base) + vgrad("d", shade(p["accent"], 0.1), shade(p["trim"], 0.0))
    return svg(hw, hh, body, defs)


def turret_outline(tu):
    w, h = tu["w"], tu["h"]
    s = tu["shape"]
    if s == "dome":
        return arc_points(0, -h * 0.5, w, h * 1.5, 0, 180, 14)
    if s == "bulb":
        return arc_points(0, -h * 0.4, w, h * 1.25, -10, 190, 16)
    if s == "box":
        return [(-w, -h * 0.5), (w * 0.85, -h * 0.5), (w, -h * 0.1), (w * 0.8, h * 0.5), (-w * 0.9, h * 0.5), (-w, h * 0.2)]
    if s == "wedge":
        return [(-w, -h * 0.5), (w, -h * 0.5), (w * 0.7, h * 0.4), (-w * 0.6, h * 0.55), (-w, h * 0.2)]
    if s == "angular":
        return [(-w, -h * 0.5), (w * 0.9, -h * 0.5), (w, -h * 0.2), (w * 0.5, h * 0.5), (-w * 0.7, h * 0.5), (-w, h * 0.1)]
    if s == "low":
        return [(-w, -h * 0.5), (w, -h * 0.5), (w * 0.85, h * 0.2), (w * 0.3, h * 0.5), (-w * 0.8, h * 0.5), (-w, h * 0.1)]
    raise ValueError(s)


def draw_turret(key, t, p):
    tu = t["turret"]
    pts = turret_outline(tu)
    base = p["base"]
    body = poly(pts, "url(#g)")
    ys = [q[1] for q in pts]
    xs = [q[0] for q in pts]
    # hatch rim where the driver sits, and a periscope
    hx = t["hatch"][0] - tu["pos"][0]
    body += rect(hx - 0.13, max(ys) - 0.05, hx + 0.13, max(ys) + 0.01, shade(base, -0.3), sw=3, rx=0.02)
    body += rect(max(xs) * 0.35, min(ys) + 0.04, max(xs) * 0.35 + 0.1, min(ys) + 0.1, shade(base, -0.45), stroke=None)
    body += line(min(xs) * 0.7, min(ys) + 0.03, max(xs) * 0.7, min(ys) + 0.03, shade(base, -0.3), 4)
    if tu["shape"] in ("dome", "bulb"):
        body += ellipse(-tu["w"] * 0.35, max(ys) * 0.55, tu["w"] * 0.25, 0.035, shade(base, 0.5))
    # a small marking on the turret
    acc = p["accent"]
    mx = min(xs) * 0.55
    my = (min(ys) + max(ys)) / 2
    body += circle(mx, my, 0.05, acc, sw=3)
    if t.get("mast"):
        body += line(-tu["w"] * 0.6, max(ys) - 0.05, -tu["w"] * 0.6, max(ys) + 0.28, OUTLINE, 7)
        body += line(-tu["w"] * 0.6, max(ys) - 0.05, -tu["w"] * 0.6, max(ys) + 0.28, shade(base, 0.3), 3)
        body += circle(-tu["w"] * 0.6, max(ys) + 0.3, 0.05, acc, sw=3)
    top = max(ys) + (0.36 if t.get("mast") else 0.02)
    hw = max(abs(min(xs)), abs(max(xs)), abs(hx) + 0.15) + 0.06
    hh = max(abs(min(ys)), top) + 0.06
    return svg(hw, hh, body, gradient_fill("g", base))


def draw_gun(key, t, p):
    """The gun mount and the rear of the barrel; the pivot is where it turns."""
    b = t["barrel"]
    th = b["thick"]
    base = p["base"]
    body = ""
    tip = b["tip"]
    if tip == "pod":
        # missile box: the whole launcher turns about the pivot
        L = b["length"]
        body += rect(-0.2, -th / 2, L * 0.75, th / 2, "url(#g)", rx=0.03)
        for i in range(3):
            y = -th / 2 + th * (i + 0.5) / 3
            body += circle(L * 0.75, y, th / 8, "#20232a", sw=3)
        body += rect(-0.05, -th / 2 - 0.04, 0.12, th / 2 + 0.04, p["trim"], sw=4)
        hw = L * 0.75 + 0.08
        return svg(hw, th / 2 + 0.1, body, gradient_fill("g", base))
    mount_r = max(th * 0.9, 0.08)
    body += rect(-mount_r * 0.6, -mount_r, mount_r * 1.4, mount_r, "url(#g)", rx=0.03)
    if tip == "twin":
        for y in (-0.045, 0.045):
            body += rect(mount_r * 1.2, y - th / 2, b["length"] * 0.45, y + th / 2, shade(p["trim"], -0.2), sw=3)
    else:
        body += rect(mount_r * 1.2, -th / 2, b["length"] * 0.45, th / 2, shade(base, -0.15), sw=4)
    hw = b["length"] * 0.45 + 0.06
    return svg(hw, mount_r + 0.06, body, gradient_fill("g", base))


def draw_gun_recoil(key, t, p):
    """The sliding front of the barrel with its muzzle; pivot = barrel base, drawn along +x."""
    b = t["barrel"]
    th = b["thick"]
    L = b["length"]
    base = p["base"]
    tip = b["tip"]
    body = ""
    if tip == "pod":
        # three missile noses peeking from the launcher tubes
        for i in range(3):
            y = -th / 2 + th * (i + 0.5) / 3
            x0 = L * 0.72
            body += poly([(x0, y - th / 9), (x0 + 0.12, y - th / 9), (x0 + 0.2, y), (x0 + 0.12, y + th / 9), (x0, y + th / 9)], p["accent"], sw=3)
        hw = L * 0.72 + 0.26
        return svg(hw, th / 2 + 0.06, body)
    x0 = L * 0.4
    if tip == "twin":
        for y in (-0.045, 0.045):
            body += rect(x0, y - th / 2, L, y + th / 2, shade(base, -0.1), sw=3)
            body += rect(L - 0.08, y - th / 2 - 0.01, L, y + th / 2 + 0.01, OUTLINE, stroke=None)
        body += rect(x0 + 0.1, -0.09, x0 + 0.2, 0.09, p["trim"], sw=3)
        hw = L + 0.06
        return svg(hw, 0.16, body)
    body += rect(x0, -th / 2, L, th / 2, "url(#g)", sw=4)
    body += line(x0 + 0.05, th * 0.22, L - 0.05, th * 0.22, shade(base, 0.45), 3)
    if tip == "brake":
        body += rect(L - 0.14, -th * 0.85, L, th * 0.85, shade(base, -0.3), sw=4, rx=0.02)
        body += line(L - 0.07, -th * 0.8, L - 0.07, th * 0.8, OUTLINE, 3)
        extra = th * 0.85
    elif tip == "flare":
        body += poly([(L - 0.12, -th / 2), (L + 0.04, -th * 0.8), (L + 0.04, th * 0.8), (L - 0.12, th / 2)], shade(base, -0.3), sw=4)
        body += rect(x0 + 0.06, -th / 2 - 0.02, x0 + 0.12, th / 2 + 0.02, p["accent"], sw=3)
        extra = th * 0.8
    elif tip == "nozzle":
        body += poly([(L - 0.16, -th / 2), (L, -th * 0.75), (L, th * 0.75), (L - 0.16, th / 2)], "#3a3a3f", sw=4)
        body += circle(L - 0.22, -th * 0.85, 0.035, p["accent"], sw=3)
        extra = th * 0.9
    elif tip == "coil":
        for i in range(4):
            x = x0 + 0.08 + i * (L - x0 - 0.26) / 3
            body += rect(x - 0.025, -th * 1.1, x + 0.025, th * 1.1, p["trim"], sw=3, rx=0.01)
        body += circle(L, 0, th * 0.95, "url(#glow)", sw=4)
        extra = th * 1.2
    elif tip == "lens":
        body += rect(L - 0.2, -th * 0.75, L - 0.02, th * 0.75, shade(base, -0.35), sw=4, rx=0.03)
        body += ellipse(L, 0, 0.04, th * 0.55, p["accent"], stroke=OUTLINE, sw=3)
        extra = th * 0.8
    else:
        extra = th
    hw = L + 0.16
    defs = gradient_fill("g", base) + (
        f'<radialGradient id="glow"><stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="{p["accent"]}"/></radialGradient>')
    return svg(hw, extra + 0.06, body, defs)


def wheel_svg(r, p, kind):
    base = p["base"]
    body = circle(0, 0, r, TYRE)
    body += circle(0, 0, r * 0.78, TYRE_LIGHT, stroke=None)
    if kind == "cogwheel":
        teeth = []
        n = 10
        for i in range(n * 2):
            a = math.radians(i * 180 / n)
            rr = r * (1.0 if i % 2 == 0 else 0.82)
            teeth.append((rr * math.cos(a), rr * math.sin(a)))
        body = poly(teeth, TYRE)
        body += circle(0, 0, r * 0.66, "url(#g)", sw=4)
        for i in range(5):
            a = math.radians(i * 72 + 18)
            body += circle(r * 0.38 * math.cos(a), r * 0.38 * math.sin(a), r * 0.1, shade(base, -0.45), stroke=None)
        body += circle(0, 0, r * 0.2, p["accent"], sw=3)
    else:
        body += circle(0, 0, r * 0.62, "url(#g)", sw=4)
        body += circle(0, 0, r * 0.36, shade(base, -0.25), sw=3)
        # spokes make the roll visible
        for i in range(3 if kind == "smallWheel" else 5):
            a = math.radians(i * (120 if kind == "smallWheel" else 72))
            body += circle(r * 0.5 * math.cos(a), r * 0.5 * math.sin(a), r * 0.07, OUTLINE, stroke=None)
        body += circle(0, 0, r * 0.14, p["accent"], sw=3)
    return svg(r + 0.04, r + 0.04, body, gradient_fill("g", base))


def draw_suspension(key, t, p):
    """Bogie arms behind the road wheels (legs for the spider)."""
    wy = t["wheelY"]
    trim = p["trim"]
    body = ""
    if t.get("walker"):
        # one leg from the hip (the pivot) over the knee to the foot's wheel
        w = t["walker"]
        kx, ky = w["knee"]
        fx, fy = w["foot"]
        body += line(0, 0, kx, ky, OUTLINE, 16)
        body += line(kx, ky, fx, fy, OUTLINE, 14)
        body += line(0, 0, kx, ky, p["base"], 9)
        body += line(kx, ky, fx, fy, shade(p["base"], -0.2), 7)
        body += circle(kx, ky, 0.05, p["accent"], sw=3)
        body += circle(0, 0, 0.05, shade(p["base"], -0.3), sw=3)
        hw, hh = bbox([(kx, ky), (fx, fy), (-kx, -fy)], 0.08)
        return svg(hw, hh, body)
    if t.get("legs"):
        for x in t["wheels"]:
            knee = (x * 1.3, 0.5 if abs(x) > 0.5 else 0.4)
            hip = (x * 0.5, 0.1)
            body += line(hip[0], hip[1], knee[0], knee[1], OUTLINE, 16)
            body += line(knee[0], knee[1], x, wy, OUTLINE, 14)
            body += line(hip[0], hip[1], knee[0], knee[1], p["base"], 9)
            body += line(knee[0], knee[1], x, wy, shade(p["base"], -0.2), 7)
            body += circle(knee[0], knee[1], 0.05, p["accent"], sw=3)
        pts = [(x * 1.3 + s * 0.1, 0.56) for x in t["wheels"] for s in (-1, 1)] + [(0, wy - 0.05)]
    else:
        xs = t["wheels"]
        body += rect(xs[0] - 0.05, wy + 0.02, xs[-1] + 0.05, wy + 0.1, shade(trim, -0.35), sw=4, rx=0.03)
        for x in xs:
            body += poly([(x - 0.05, wy), (x + 0.05, wy), (x + 0.09, wy + 0.2), (x - 0.01, wy + 0.2)], trim, sw=4)
        pts = [(xs[0] - 0.1, wy - 0.05), (xs[-1] + 0.1, wy + 0.25)]
    hw, hh = bbox(pts + [(0, 0.1)], 0.08)
    return svg(hw, hh, body)


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(marked(path, text))


def svg_size(text):
    import re
    m = re.search(r'viewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)"', text)
    return [round(float(m.group(3)) / PX, 3), round(float(m.group(4)) / PX, 3)]


def draw_parts(key, t, paint):
    return {
        "chassisLower": draw_chassis_lower(key, t, paint),
        "chassisTop": draw_chassis_top(key, t, paint),
        "turret": draw_turret(key, t, paint),
        "gun": draw_gun(key, t, paint),
        "gunRecoil": draw_gun_recoil(key, t, paint),
        "wheel": wheel_svg(t["wheelR"], paint, "wheel"),
        "smallWheel": wheel_svg(t["idler"][2], paint, "smallWheel"),
        "cogwheel": wheel_svg(t["sprocket"][2], paint, "cogwheel"),
        "suspension": draw_suspension(key, t, paint),
    }


# ---------------------------------------------------------------- shared sprites
def shared_sprites():
    out = {}
    # track tread: tiles along u, inner edge at the bottom (v = 0)
    tread = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16" viewBox="0 0 32 16">'
             '<rect x="0" y="0" width="32" height="16" fill="#26282e"/>'
             '<rect x="2" y="2" width="12" height="12" rx="2" fill="#4a4d57"/>'
             '<rect x="18" y="2" width="12" height="12" rx="2" fill="#4a4d57"/>'
             '<rect x="6" y="0" width="4" height="3" fill="#5d616c"/><rect x="22" y="0" width="4" height="3" fill="#5d616c"/>'
             '</svg>\n')
    out["track.svg"] = tread
    # driver: torso with head (the face shows under the hat)
    def torso(col, skin="#f1c27d"):
        b = rect(-0.09, -0.16, 0.09, 0.02, col, rx=0.04)
        b += rect(-0.03, -0.02, 0.03, 0.03, shade(skin, -0.15), stroke=None)
        b += circle(0, 0.1, 0.085, skin)
        b += circle(0.04, 0.11, 0.014, OUTLINE, stroke=None)
        b += line(0.02, 0.06, 0.06, 0.065, shade(skin, -0.45), 3)
        return svg(0.13, 0.23, b)

    def helmet(col, band):
        b = poly(arc_points(0, 0, 0.1, 0.08, -5, 185, 10), col)
        b += rect(-0.11, -0.02, 0.12, 0.015, band, sw=3, rx=0.01)
        b += rect(-0.02, 0.02, 0.08, 0.05, "#a8d8ff", sw=2.5, rx=0.01)  # goggles
        return svg(0.14, 0.1, b)

    def limb(col, w, l):
        return svg(l / 2 + 0.04, w / 2 + 0.04, rect(-l / 2, -w / 2, l / 2, w / 2, col, rx=w / 2 * 0.9))

    uniforms = {"ally": ("#5a7d3a", "#3c5425"), "enemy": ("#6b6f78", "#9e2b2b"), "vip": ("#d9a521", "#7a2bb5")}
    for name, (col, band) in uniforms.items():
        out[f"driver/{name}/torso.svg"] = torso(col)
        out[f"driver/{name}/hat.svg"] = helmet(col, band)
        out[f"driver/{name}/arm.svg"] = limb(col, 0.06, 0.16)
        out[f"driver/{name}/leg.svg"] = limb(shade(col, -0.25), 0.07, 0.2)
        out[f"driver/{name}/foot.svg"] = limb("#2a2a2a", 0.06, 0.1)
    space = circle(0, 0.0, 0.14, "url(#s)", sw=4) + ellipse(-0.05, 0.06, 0.04, 0.025, "#ffffff")
    space += rect(-0.1, -0.16, 0.1, -0.1, "#d9d9e0", sw=3, rx=0.02)
    out["driver/spaceHelmet.svg"] = svg(0.2, 0.2, space,
                                        '<radialGradient id="s"><stop offset="0" stop-color="#dff6ff" stop-opacity="0.35"/>'
                                        '<stop offset="1" stop-color="#7ec8ff" stop-opacity="0.7"/></radialGradient>')
    # health bar: a rounded white bar (tinted by code) and its dark base
    out["healthBar.svg"] = svg(0.5, 0.06, rect(-0.5, -0.05, 0.5, 0.05, "#ffffff", stroke=None, rx=0.04))
    out["healthBarBase.svg"] = svg(0.54, 0.1, rect(-0.53, -0.09, 0.53, 0.09, "#1b1d24", stroke=None, rx=0.07))
    # particles: a soft puff (smoke, dust) and a spark
    out["puff.svg"] = ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
                       '<defs><radialGradient id="p"><stop offset="0" stop-color="#ffffff" stop-opacity="1"/>'
                       '<stop offset="0.6" stop-color="#ffffff" stop-opacity="0.7"/>'
                       '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'
                       '<circle cx="32" cy="32" r="31" fill="url(#p)"/></svg>\n')
    out["spark.svg"] = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
                        '<polygon points="16,0 19,13 32,16 19,19 16,32 13,19 0,16 13,13" fill="#ffffff"/></svg>\n')
    out["muzzleFlash.svg"] = svg(0.25, 0.14, poly([(-0.2, 0), (0.0, 0.1), (0.05, 0.04), (0.22, 0.06), (0.1, 0), (0.22, -0.06),
                                                    (0.05, -0.04), (0.0, -0.1)], "#ffd84a", stroke="#ff8a1f", sw=4))
    # loose armour plates thrown off a wreck
    plates = [[(-0.12, -0.05), (0.1, -0.07), (0.13, 0.04), (-0.02, 0.07), (-0.1, 0.03)],
              [(-0.1, -0.06), (0.12, -0.04), (0.08, 0.06), (-0.12, 0.05)],
              [(-0.08, -0.07), (0.09, -0.05), (0.12, 0.02), (0.0, 0.08), (-0.11, 0.02)]]
    for i, pts in enumerate(plates):
        body = poly(pts, "#5b5f68" if i != 1 else "#6d6256", sw=4)
        body += circle(pts[0][0] * 0.5, pts[0][1] * 0.3, 0.018, "#2c2e35", stroke=None)
        out[f"scrap{i}.svg"] = svg(0.16, 0.11, body)
    return out


# ---------------------------------------------------------------- templates
def v2(x, y):
    return [round(x, 4), round(y, 4)]


def template(key, t, sizes):
    art = f"vehicles/{key}/skin0/"
    wy = t["wheelY"]
    r = t["wheelR"]
    bx, by = t["barrel"]["pivot"]
    tu = t["turret"]
    sprites = [
        dict(slot="suspension", part="hull", pos=v2(0, 0), order=6.5 if t.get("legs") else 1),
        dict(slot="chassisLower", part="hull", pos=v2(0, 0), order=6),
        dict(slot="chassisTop", part="top", pos=v2(0, 0), order=7),
        dict(slot="turret", part="turret", pos=v2(0, 0), order=9),
    ]
    for s in sprites:
        s["svg"] = art + s["slot"] + ".svg"
        s["size"] = sizes[s["slot"]]
    wheels = []
    for i, x in enumerate(t["wheels"]):
        wheels.append(dict(slot="wheel", pos=v2(x, wy), radius=r, drive=True))
    wheels.append(dict(slot="cogwheel", pos=v2(t["sprocket"][0], t["sprocket"][1]), radius=t["sprocket"][2], drive=True))
    wheels.append(dict(slot="smallWheel", pos=v2(t["idler"][0], t["idler"][1]), radius=t["idler"][2], drive=True))
    for w in wheels:
        # the track runs around the wheel, so the ground meets the track's outer face
        w["collider"] = round(w["radius"] + TRACK, 4)
        w["svg"] = art + w["slot"] + ".svg"
        w["size"] = sizes[w["slot"]]
        w["order"] = 3
    # the track outline: front idler, road wheels front to back, rear sprocket
    ix, iy, ir = t["idler"]
    sx, sy, sr = t["sprocket"]
    wps = [dict(pos=v2(ix, iy), angles=[0, 45, 90, 135], offset=ir)]
    road = sorted(t["wheels"], reverse=True)
    for j, x in enumerate(road):
        angles = [180]
        if j == 0:
            angles = [160, 180]
        if j == len(road) - 1:
            angles = [180, 200]
        # raised by the suspension's sag under the tank's weight, so the track hugs the wheels
        wps.append(dict(pos=v2(x, wy + SAG), angles=angles, offset=r))
    wps.append(dict(pos=v2(sx, sy), angles=[225, 270, 315, 0], offset=sr))
    lower = t["lower"]
    top = t["top"]
    tw, th = tu["w"], tu["h"]
    hull_h = max(q[1] for q in lower)
    if t.get("walker"):
        return walker_template(key, t, sizes, [s for s in sprites if s["slot"] != "suspension"], hull_h)
    return {
        "name": key,
        "displayName": t["name"],
        "class": "TankContainer",
        "tankType": t["type"],
        "hull": dict(mass=t["mass"], collider=[v2(x, y) for x, y in lower], friction=0.4,
                     **({"centerOfMass": v2(*t["com"])} if "com" in t else {})),
        "top": dict(mass=round(t["mass"] * 0.25, 3), collider=[v2(x, y) for x, y in (top if len(top) <= 8 else top[::2])],
                    anchor=v2(0, hull_h)),
        "turret": dict(pos=v2(tu["pos"][0], tu["pos"][1]), part="top"),
        "barrel": dict(pos=v2(bx - tu["pos"][0], by - tu["pos"][1]), angle=t["barrel"]["angle"],
                       gun=dict(svg=art + "gun.svg", size=sizes["gun"], order=8),
                       recoil=dict(svg=art + "gunRecoil.svg", size=sizes["gunRecoil"], order=8),
                       muzzle=v2(t["barrel"]["length"] + 0.1, 0), cannonOffset=-0.12),
        "sprites": sprites,
        "wheels": wheels,
        "wheelMass": round(t["mass"] * 0.08, 3),
        "wheelFriction": 1.0,
        "motorTorque": t["torque"],
        "suspension": dict(frequency=4.0, dampingRatio=0.7, angle=90, lower=-0.12, upper=0.08),
        "track": dict(texture="vehicles/track.svg", waypoints=wps),
        "exhaust": [dict(pos=v2(*t["exhaust"]))],
        "dust": [dict(pos=v2(t["sprocket"][0] - 0.1, wy - r)), dict(pos=v2(t["wheels"][0], wy - r))],
        "driver": dict(pos=v2(t["hatch"][0], t["hatch"][1] - 0.06), order=5),
        "camera": v2(0.6, 0.4),
        "healthBar": dict(pos=v2(0, hull_h + 1.0), width=t["hp_bar"]),
        "explosion": v2(0, 0.2),
    }


def walker_template(key, t, sizes, sprites, hull_h):
    """A walking tank: no wheels, springs or track; legs that swing and two feet on the ground."""
    art = f"vehicles/{key}/skin0/"
    w = t["walker"]
    tu = t["turret"]
    bx, by = t["barrel"]["pivot"]
    fx, fy = w["foot"]
    r = t["wheelR"]
    reach = max(h[0] for h in w["hips"]) + fx
    # the feet's reference points sit 0.25 under the wheels' bottoms (the walker keeps its body
    # that much higher than the line between them)
    ground = w["hips"][0][1] + fy - r - 0.25
    legs = [dict(pos=v2(x, y), phase=ph, mirror=m, far=far) for x, y, ph, m, far in w["hips"]]
    return {
        "name": key,
        "displayName": t["name"],
        "class": "Walker",
        "tankType": t["type"],
        "hull": dict(mass=t["mass"], collider=[v2(x, y) for x, y in t["lower"]], friction=0.4),
        "top": dict(mass=round(t["mass"] * 0.25, 3), collider=[v2(x, y) for x, y in t["top"][::2]], anchor=v2(0, hull_h)),
        "turret": dict(pos=v2(tu["pos"][0], tu["pos"][1]), part="top"),
        "barrel": dict(pos=v2(bx - tu["pos"][0], by - tu["pos"][1]), angle=t["barrel"]["angle"],
                       gun=dict(svg=art + "gun.svg", size=sizes["gun"], order=8),
                       recoil=dict(svg=art + "gunRecoil.svg", size=sizes["gunRecoil"], order=8),
                       muzzle=v2(t["barrel"]["length"] + 0.1, 0), cannonOffset=-0.12),
        "sprites": sprites,
        "legs": legs,
        "leg": dict(svg=art + "suspension.svg", size=sizes["suspension"], order=6.5, farOrder=2),
        "foot": dict(pos=v2(fx, fy), svg=art + "wheel.svg", size=sizes["wheel"]),
        "legSwing": w["swing"],
        "pivotBack": v2(-reach, ground),
        "pivotFront": v2(reach, ground),
        "exhaust": [dict(pos=v2(*t["exhaust"]))],
        "dust": [dict(pos=v2(-reach, ground + 0.25)), dict(pos=v2(reach, ground + 0.25))],
        "driver": dict(pos=v2(t["hatch"][0], t["hatch"][1] - 0.06), order=5),
        "camera": v2(0.6, 0.4),
        "healthBar": dict(pos=v2(0, hull_h + 1.0), width=t["hp_bar"]),
        "explosion": v2(0, 0.2),
    }


def inner_of(text, prefix):
    import re
    body = re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)
    return body.replace('id="', f'id="{prefix}').replace("url(#", f"url(#{prefix}")


def track_band(tpl):
    """The track as the game draws it: a strip around the way points."""
    wps = tpl["track"]["waypoints"] + [tpl["track"]["waypoints"][0]]
    inner, outer = [], []
    for w in wps:
        for a in w["angles"]:
            r = math.radians(a)
            d = (math.sin(r), math.cos(r))
            inner.append((w["pos"][0] + d[0] * w["offset"], w["pos"][1] + d[1] * w["offset"]))
            outer.append((w["pos"][0] + d[0] * (w["offset"] + 0.15), w["pos"][1] + d[1] * (w["offset"] + 0.15)))
    out = ""
    for i in range(len(inner) - 1):
        out += poly([inner[i], outer[i], outer[i + 1], inner[i + 1]], "#33353d", stroke="#33353d", sw=1)
    return out


def preview(tpl, parts, key, k):
    """The whole tank in one picture (garage and card previews)."""
    def place(slot, x, y, rot=0.0, n=0):
        return (f'<g transform="translate({fmt(x * PX)},{fmt(-y * PX)}) rotate({fmt(-rot)})">'
                f'{inner_of(parts[slot], f"{slot}{n}")}</g>')
    items = []
    for sp in tpl["sprites"]:
        if sp["slot"] != "turret":
            items.append((sp["order"], place(sp["slot"], *sp["pos"])))
    for n, w in enumerate(tpl.get("wheels", [])):
        items.append((w["order"], place(w["slot"], *w["pos"], n=n)))
    if "track" in tpl:
        items.append((4.5, track_band(tpl)))
    for n, leg in enumerate(tpl.get("legs", [])):
        hx, hy = leg["pos"]
        m = -1 if leg["mirror"] else 1
        fx, fy = tpl["foot"]["pos"]
        order = tpl["leg"]["farOrder"] if leg["far"] else tpl["leg"]["order"]
        shade_far = ' opacity="0.8"' if leg["far"] else ""
        items.append((order, f'<g transform="translate({fmt(hx * PX)},{fmt(-hy * PX)}) scale({m},1)"{shade_far}>'
                             f'{inner_of(parts["suspension"], f"leg{n}")}'
                             f'<g transform="translate({fmt(fx * PX)},{fmt(-fy * PX)})">{inner_of(parts["wheel"], f"foot{n}")}</g>'
                             f'</g>'))
    tu = tpl["turret"]["pos"]
    b = tpl["barrel"]
    bx, by = tu[0] + b["pos"][0], tu[1] + b["pos"][1]
    items.append((8, f'<g transform="translate({fmt(bx * PX)},{fmt(-by * PX)}) rotate({fmt(-b["angle"])})">'
                     f'{inner_of(parts["gun"], "gunA")}{inner_of(parts["gunRecoil"], "gunB")}</g>'))
    items.append((9, place("turret", *tu)))
    items.sort(key=lambda it: it[0])
    return svg(1.9, 1.2, "".join(it[1] for it in items))


def main():
    for key, t in TANKS.items():
        sizes = None
        for k, paint in enumerate(PAINTS[key]):
            parts = draw_parts(key, t, paint)
            for slot, text in parts.items():
                write(os.path.join(HERE, key, f"skin{k}", slot + ".svg"), text)
            if k == 0:
                sizes = {slot: svg_size(text) for slot, text in parts.items()}
        tpl = template(key, t, sizes)
        write(os.path.join(ASSETS, "vehicles", key + ".json"), json.dumps(tpl, indent=1) + "\n")
        for k, paint in enumerate(PAINTS[key]):
            write(os.path.join(HERE, key, f"skin{k}", "preview.svg"), preview(tpl, draw_parts(key, t, paint), key, k))
    for name, text in shared_sprites().items():
        write(os.path.join(HERE, name), text)


if __name__ == "__main__":
    main()

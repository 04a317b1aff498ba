#!/usr/bin/env python3
"""Writes the enemy and boss art (assets/art/enemies/<key>/*.svg and the name plates
assets/art/enemies/<key>Name.svg) and the enemy templates (assets/enemies/<key>.json) from one
table of shapes, so the bodies match the drawings.

Enemies face -x: they come at the player from the right, and their guns point left.
Art units: 100 SVG px per world unit; every part is drawn around its pivot, the centre of its
view box. Run from anywhere: python3 assets/art/enemies/generate_enemies.py
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(os.path.dirname(HERE))
PX = 100.0
OUTLINE = "#1b1d24"
STROKE = 5.0
TYRE = "#2c2e35"
TRACK = "#3a3c44"


# ---------------------------------------------------------------- svg helpers
def fmt(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def P(x, y):
    return f"{fmt(x * PX)},{fmt(-y * PX)}"


def poly(points, fill, stroke=OUTLINE, sw=STROKE):
    pts = " ".join(P(x, y) for x, y in points)
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{pts}" fill="{fill}"{s}/>'


def pline(points, stroke, sw, fill="none"):
    pts = " ".join(P(x, y) for x, y in points)
    return (f'<polyline points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="{fmt(sw)}" '
            f'stroke-linejoin="round" stroke-linecap="round"/>')


def circle(x, y, r, fill, stroke=OUTLINE, sw=STROKE):
    s = f' stroke="{stroke}" stroke-width="{fmt(sw)}"' if stroke else ""
    return f'<circle cx="{fmt(x * PX)}" cy="{fmt(-y * PX)}" r="{fmt(r * PX)}" fill="{fill}"{s}/>'


def ellipse(x, y, rx, ry, fill, stroke=OUTLINE, sw=STROKE):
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


def svg(hw, hh, body, defs=""):
    w, h = hw * 2 * PX, hh * 2 * PX
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(w)}" height="{fmt(h)}" '
            f'viewBox="{fmt(-hw * PX)} {fmt(-hh * PX)} {fmt(w)} {fmt(h)}">{d}{body}</svg>\n')


def shade(hex_colour, f):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    c = lambda v: max(0, min(255, int(v * f if f < 1 else v + (255 - v) * (f - 1))))
    return f"#{c(r):02x}{c(g):02x}{c(b):02x}"


# ---------------------------------------------------------------- stroke font (nanosvg draws no text)
FONT = {
    "A": [[(0, 0), (0, 4), (2, 6), (4, 4), (4, 0)], [(0, 3), (4, 3)]],
    "B": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(3, 3), (4, 2), (4, 1), (3, 0), (0, 0)]],
    "C": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (2, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(1, 6), (3, 6)], [(2, 6), (2, 0)], [(1, 0), (3, 0)]],
    "J": [[(4, 6), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (0, 2.5)], [(1.5, 3.5), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 3), (4, 6), (4, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [[(1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0)]],
    "P": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "R": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(2, 3), (4, 0)]],
    "S": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (0.8, 0), (2, 3), (3.2, 0), (4, 6)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
}


def name_plate(text, boss):
    """A rounded plate with the name in block letters; returns (svg, world width, world height)."""
    text = text.upper()
    cell, gap = 0.06, 0.085  # letter grid step and letter spacing, world units
    lw = 4 * cell
    width = sum(lw + gap if ch != " " else lw * 0.6 for ch in text) - gap
    h = 0.56 if boss else 0.44
    w = width + 0.5
    x = -width / 2
    y0 = -3 * cell
    strokes = []
    for ch in text:
        if ch == " ":
            x += lw * 0.6
            continue
        for stroke in FONT[ch]:
            strokes.append([(x + px * cell, y0 + py * cell) for px, py in stroke])
        x += lw + gap
    plate = "#2a1c1c" if boss else "#23262e"
    rim = "#f0c040" if boss else "#9aa3b5"
    body = rect(-w / 2, -h / 2, w / 2, h / 2, plate, rim, 5, rx=h / 2.4)
    body += "".join(pline(s, OUTLINE, 9) for s in strokes)
    body += "".join(pline(s, "#fff4d0" if boss else "#ffffff", 4.5) for s in strokes)
    if boss:
        for sx in (-w / 2 + 0.14, w / 2 - 0.14):
            body += poly([(sx, 0.09), (sx + 0.08, 0), (sx, -0.09), (sx - 0.08, 0)], rim, OUTLINE, 3)
    return svg(w / 2 + 0.03, h / 2 + 0.03, body), round(w + 0.06, 3), round(h + 0.06, 3)


# ---------------------------------------------------------------- parts
def wheel_svg(r, hub):
    body = circle(0, 0, r, TYRE) + circle(0, 0, r * 0.62, hub, OUTLINE, 3.5) + circle(0, 0, r * 0.2, shade(hub, 0.6), None)
    for a in range(0, 360, 60):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        body += circle(c * r * 0.42, s * r * 0.42, r * 0.07, shade(hub, 0.55), None)
    return svg(r + 0.04, r + 0.04, body)


def track_svg(x0, x1, r):
    """The track band around the road wheels (drawn behind them)."""
    h = r + 0.06
    body = rect(x0 - r - 0.06, -h, x1 + r + 0.06, h, TRACK, OUTLINE, STROKE, rx=h)
    n = int((x1 - x0 + 2 * r) / 0.16)
    for i in range(n + 1):
        x = x0 - r + i * 0.16
        body += line(x, h - 0.02, x, h - 0.08, "#5a5d66", 3)
    hw = (x1 - x0) / 2 + r + 0.1
    return svg(hw, h + 0.04, body.replace("PLACEHOLDER", ""))


def barrel(length, thick, colour, tip=None):
    """Turret-local shapes of a barrel pointing to -x from the turret pivot."""
    b = rect(-length, -thick / 2, -0.05, thick / 2, colour, OUTLINE, STROKE, rx=thick * 0.3)
    b += rect(-length - 0.06, -thick * 0.7, -length + 0.12, thick * 0.7, tip or shade(colour, 0.7), OUTLINE, 4, rx=0.03)
    return b


# ---------------------------------------------------------------- enemy table
# Every entry: key, kind, scale and the drawing recipe. Sizes are at scale 1 and multiplied.
def make_tank(key, c, L, H, turret, gun, wheels, wheel_r, extras="", front_slope=0.25, boss=False, tall_turret=0.0,
              tread=True, crest=0.0):
    """A wheeled or tracked hull facing -x with a turret on top."""
    hull = [(-L / 2 + front_slope, -H / 2), (L / 2, -H / 2), (L / 2, H / 2 - 0.05), (L / 2 - 0.12, H / 2),
            (-L / 2 + front_slope * 0.4, H / 2), (-L / 2, 0)]
    main, dark, light = c
    defs = vgrad("g", light, main)
    body = poly(hull, "url(#g)")
    body += line(-L / 2 + 0.2, H / 2 - 0.1, L / 2 - 0.2, H / 2 - 0.1, shade(light, 1.2), 3)
    body += rect(-L / 2 + front_slope + 0.1, -H / 2 + 0.08, L / 2 - 0.12, -H / 2 + 0.2, dark, None)
    body += extras
    hh = max(H / 2, 0.5) + (1.9 if boss else 0.7)
    parts = {"hull": (svg(L / 2 + 0.5, hh, body, defs), [0, 0], [(L + 1.0), hh * 2])}
    tw, th, tcolour = turret
    glen, gthick = gun
    tpos = [L * 0.08, H / 2 + th / 2 - 0.02 + tall_turret]
    tb = barrel(glen, gthick, dark)
    tb += poly([(-tw / 2, -th / 2), (tw / 2, -th / 2), (tw / 2 - 0.08, th / 2), (-tw / 2 + 0.12, th / 2)],
               tcolour or main)
    tb += rect(-tw / 4, th / 2 - 0.02, tw / 6, th / 2 + 0.07, dark, OUTLINE, 3, rx=0.03)
    ext = max(glen + 0.15, tw / 2 + 0.1)
    parts["turret"] = (svg(ext, th / 2 + 0.12, tb), [0, 0], [ext * 2, th + 0.24])
    wx0, wx1 = -L / 2 + 0.25 + wheel_r * 0.4, L / 2 - 0.25 - wheel_r * 0.4
    wy = -H / 2 - wheel_r * 0.35
    wheel_list = [[round(wx0 + (wx1 - wx0) * i / max(1, wheels - 1), 3), round(wy, 3)] for i in range(wheels)]
    if tread:
        parts["track"] = (track_svg(wx0, wx1, wheel_r), [round((wx0 + wx1) / 2, 3), round(wy, 3)],
                          [round(wx1 - wx0 + 2 * wheel_r + 0.2, 3), round(2 * wheel_r + 0.2, 3)])
    parts["wheel"] = (wheel_svg(wheel_r, shade(main, 0.8)), None, [wheel_r * 2 + 0.08] * 2)
    collider = [[round(x, 3), round(y, 3)] for x, y in hull]
    return {"kind": "tank", "parts": parts, "collider": collider, "turret": tpos, "muzzle": [-glen - 0.05, 0],
            "wheels": wheel_list, "wheelRadius": wheel_r, "top": max(H / 2 + th + tall_turret, crest), "length": L}


def missile(x, y, length):
    """A missile standing on its rack, nose up-left."""
    a = math.radians(115)
    dx, dy = math.cos(a), math.sin(a)
    nx, ny = -dy * 0.13, dx * 0.13
    tip = (x + dx * length, y + dy * length)
    body = [(x + nx, y + ny), (x + dx * length * 0.75 + nx, y + dy * length * 0.75 + ny),
            (x + dx * length * 0.75 - nx, y + dy * length * 0.75 - ny), (x - nx, y - ny)]
    nose = [(x + dx * length * 0.75 + nx, y + dy * length * 0.75 + ny), tip,
            (x + dx * length * 0.75 - nx, y + dy * length * 0.75 - ny)]
    fins = [(x + nx * 2, y + ny * 2), (x + dx * 0.2 + nx, y + dy * 0.2 + ny), (x + dx * 0.2 - nx, y + dy * 0.2 - ny),
            (x - nx * 2, y - ny * 2)]
    return poly(fins, "#7a1f16", OUTLINE, 3) + poly(body, "#e8e4da", OUTLINE, 4) + poly(nose, "#c0392b", OUTLINE, 4)


def coil(x, y, r, rings):
    """A tesla coil: stacked glowing rings and a bright ball on a mast."""
    top = y + rings * r * 0.55
    out = rect(x - r * 0.18, y - 0.05, x + r * 0.18, top, "#2a3a55", OUTLINE, 4)
    for i in range(rings):
        out += ellipse(x, y + 0.08 + i * r * 0.55, r * (1 - i * 0.12), r * 0.22, "#8fd8ff", OUTLINE, 4)
    out += circle(x, top + r * 0.45, r * 0.5, "#e8fbff", "#5ff0ff", 6)
    return out


def tank_recipes():
    R = {}
    # Light tank: the staple, rust red, short cannon.
    R["lightTank"] = dict(c=("#c0503a", "#6e2a20", "#e07a5c"), L=2.2, H=0.5, turret=(0.9, 0.42, None), gun=(1.0, 0.14),
                          wheels=4, wheel_r=0.2)
    # Grenadier: mustard, stubby mortar tube and grenade rack.
    R["grenadier"] = dict(c=("#c9a23a", "#6e5514", "#e8c866"), L=2.1, H=0.55, turret=(0.8, 0.5, "#b38d2c"),
                          gun=(0.55, 0.24), wheels=3, wheel_r=0.23,
                          extras="".join(circle(0.3 + i * 0.22, 0.08, 0.09, "#4f5a2c", OUTLINE, 3) for i in range(3)))
    # Gun jeep: khaki, open frame on two big wheels.
    R["gunJeep"] = dict(c=("#a89a5a", "#5a5230", "#cfc285"), L=2.0, H=0.42, turret=(0.35, 0.3, "#5a5230"),
                        gun=(0.8, 0.1), wheels=2, wheel_r=0.32, front_slope=0.4, tread=False,
                        extras=pline([(0.2, 0.21), (0.45, 0.7), (0.75, 0.7)], OUTLINE, 7) +
                        pline([(0.2, 0.21), (0.45, 0.7), (0.75, 0.7)], "#cfc285", 3.5), tall_turret=0.18)
    # Flamer: charcoal hull, orange fuel tanks, wide nozzle.
    R["flamer"] = dict(c=("#4a4a52", "#24242a", "#6e6e78"), L=2.2, H=0.55, turret=(0.7, 0.38, "#3a3a42"),
                       gun=(0.75, 0.2), wheels=4, wheel_r=0.2,
                       extras="".join(rect(0.25 + i * 0.34, -0.05, 0.53 + i * 0.34, 0.42, "#e8782a", OUTLINE, 4, rx=0.12)
                                      for i in range(2)))
    # Rocket truck: olive-grey cab in front, a three-tube rocket pod on the bed.
    R["rocketTruck"] = dict(c=("#6f7a5a", "#3a4030", "#97a27e"), L=2.5, H=0.45, turret=(0.9, 0.44, "#5a6348"),
                            gun=(0.6, 0.36), wheels=3, wheel_r=0.28, tread=False, front_slope=0.1,
                            extras=rect(-1.15, 0.2, -0.55, 0.75, "#97a27e", OUTLINE, STROKE, rx=0.08) +
                            rect(-1.05, 0.45, -0.7, 0.68, "#bfe6ff", OUTLINE, 3, rx=0.04))
    # Artillery: steel blue, very long gun.
    R["artillery"] = dict(c=("#5f7388", "#2e3a48", "#8ea3ba"), L=2.4, H=0.5, turret=(1.0, 0.4, "#4e6074"),
                          gun=(1.7, 0.13), wheels=5, wheel_r=0.18)
    # Tesla trooper: navy tank with a glowing coil.
    R["teslaTrooper"] = dict(c=("#34507a", "#1a2a44", "#5a7aa8"), L=2.1, H=0.5, turret=(0.7, 0.5, "#2a4266"),
                             gun=(0.45, 0.16), wheels=4, wheel_r=0.2,
                             extras=coil(0.62, 0.3, 0.24, 4), crest=1.25)
    # Heavy tank: dark grey slab, red stripe, double-thick gun.
    R["heavyTank"] = dict(c=("#585c60", "#2c2e30", "#7e8388"), L=2.8, H=0.7, turret=(1.2, 0.55, None), gun=(1.3, 0.2),
                          wheels=5, wheel_r=0.24, extras=rect(-1.1, 0.05, 1.2, 0.16, "#c0392b", None))
    # Bosses: the giant cannon tank and the inferno flamer, the lightning colossus and the missile hydra.
    R["goliath"] = dict(c=("#9e2a2a", "#4a1010", "#c85050"), L=4.4, H=1.0, turret=(1.9, 0.85, "#8a2222"),
                        gun=(2.4, 0.3), wheels=6, wheel_r=0.34, boss=True,
                        extras=rect(-1.9, 0.3, 2.1, 0.4, "#f0c040", None) +
                        "".join(circle(-1.5 + i * 0.6, -0.05, 0.06, "#f0c040", OUTLINE, 2.5) for i in range(7)))
    R["inferno"] = dict(c=("#2e2a2a", "#120e0e", "#4a4242"), L=4.2, H=1.0, turret=(1.4, 0.7, "#3a2e2a"),
                        gun=(1.2, 0.4), wheels=6, wheel_r=0.34, boss=True,
                        extras="".join(rect(0.3 + i * 0.55, -0.25, 0.75 + i * 0.55, 0.8, "#ff6a1a", OUTLINE, STROKE, rx=0.2)
                                       for i in range(3)) +
                        "".join(poly([(-1.6 + i * 0.5, 0.5), (-1.45 + i * 0.5, 0.82), (-1.3 + i * 0.5, 0.5)], "#ffb02a", OUTLINE, 3)
                                for i in range(3)))
    R["hydra"] = dict(c=("#3c5a3a", "#1c2c1a", "#5e8a5a"), L=4.6, H=0.9, turret=(1.6, 0.8, "#34502f"),
                      gun=(1.0, 0.5), wheels=6, wheel_r=0.36, boss=True, tread=False,
                      extras=rect(0.75, 0.35, 2.1, 0.7, "#2c4428", OUTLINE, STROKE, rx=0.08) +
                      "".join(missile(1.0 + i * 0.45, 0.7, 1.1 + (i % 2) * 0.25) for i in range(3)), crest=1.7)
    R["colossus"] = dict(c=("#4a5a78", "#202a3c", "#7386a8"), L=4.8, H=1.1, turret=(1.7, 0.9, "#3a4866"),
                         gun=(1.0, 0.3), wheels=7, wheel_r=0.34, boss=True,
                         extras=coil(1.75, 0.6, 0.42, 5), crest=2.3)
    return R


def make_walker(key, c, size, legs_len, boss):
    main, dark, light = c
    w, h = size
    defs = vgrad("g", light, main)
    body = ellipse(0, 0, w / 2, h / 2, "url(#g)")
    body += ellipse(-w * 0.12, h * 0.12, w * 0.22, h * 0.18, shade(light, 1.25), None)
    body += rect(-w / 2 + 0.1, -0.06, w / 2 - 0.1, 0.06, dark, None)
    if boss:
        for i in range(4):
            body += circle(-w / 2 + 0.35 + i * 0.16, 0.12 + (i % 2) * 0.08, 0.06, "#ff3030", OUTLINE, 2.5)
    parts = {"hull": (svg(w / 2 + 0.05, h / 2 + 0.05, body, defs), [0, 0], [w + 0.1, h + 0.1])}
    # A leg hangs from its hip: thigh up-and-out, shin down to the foot.
    lw = 0.16 if not boss else 0.24
    leg = pline([(0, 0), (0, -legs_len * 0.15), (-0.05, -legs_len * 0.55), (0, -legs_len)], OUTLINE, lw * PX + 6)
    leg += pline([(0, 0), (0, -legs_len * 0.15), (-0.05, -legs_len * 0.55), (0, -legs_len)], dark, lw * PX)
    leg += circle(0, -legs_len * 0.55, lw * 0.7, main, OUTLINE, 3.5) + circle(0, 0, lw * 0.7, main, OUTLINE, 3.5)
    leg += ellipse(0, -legs_len, lw * 1.2, lw * 0.5, dark)
    parts["leg"] = (svg(0.3, legs_len + 0.2, leg), None, [0.6, (legs_len + 0.2) * 2])
    back_leg = leg.replace(dark, shade(dark, 0.7)).replace(main, shade(main, 0.7))
    parts["legBack"] = (svg(0.3, legs_len + 0.2, back_leg), None, [0.6, (legs_len + 0.2) * 2])
    tw = 0.6 if not boss else 1.0
    tb = rect(-tw - 0.25, -0.07, 0, 0.07, "#2a2e3a", OUTLINE, 4) + circle(-tw - 0.25, 0, 0.1, "#5ff0ff", OUTLINE, 3)
    tb += ellipse(0, 0, tw * 0.45, tw * 0.3, shade(main, 0.85))
    parts["turret"] = (svg(tw + 0.4, 0.35, tb), [0, 0], [(tw + 0.4) * 2, 0.7])
    return parts


def make_heli(key, c, size, boss, gun):
    main, dark, light = c
    L, H = size
    defs = vgrad("g", light, main)
    fus = [(-L / 2, 0), (-L / 2 + 0.25, H / 2), (L * 0.1, H / 2), (L * 0.2, H * 0.15), (L / 2, H * 0.12),
           (L / 2 + 0.05, H * 0.45), (L / 2 - 0.15, H * 0.45), (L / 2 - 0.1, 0), (L * 0.15, -H * 0.2), (-L / 2 + 0.3, -H / 2)]
    body = poly(fus, "url(#g)")
    body += poly([(-L / 2 + 0.05, 0.02), (-L / 2 + 0.3, H / 2 - 0.06), (-L * 0.12, H / 2 - 0.06), (-L * 0.12, 0.02)],
                 "#bfe6ff", OUTLINE, 3.5)
    body += pline([(-L * 0.3, -H / 2 - 0.05), (-L * 0.3, -H / 2 - 0.22), (L * 0.12, -H / 2 - 0.22)], OUTLINE, 6)
    body += pline([(-L * 0.42, -H / 2 - 0.22), (L * 0.2, -H / 2 - 0.22)], OUTLINE, 7)
    body += rect(-0.08, H / 2, 0.12, H / 2 + 0.14, dark, OUTLINE, 3.5)
    if boss:
        for i in range(5):
            body += poly([(-0.3 + i * 0.3, H / 2 - 0.1), (-0.15 + i * 0.3, H / 2 - 0.1), (-0.3 + i * 0.3, -H / 2 + 0.2),
                          (-0.45 + i * 0.3, -H / 2 + 0.2)], "#f0c040", None)
    if gun == "pods":
        body += rect(-0.4, -H / 2 - 0.02, 0.35, -H / 2 + 0.16, "#c0392b", OUTLINE, 4, rx=0.07)
    hw, hh = L / 2 + 0.15, H / 2 + 0.35
    parts = {"hull": (svg(hw, hh, body, defs), [0, 0], [hw * 2, hh * 2])}
    rl = L * 0.62 if not boss else L * 0.55
    parts["rotor"] = (svg(rl + 0.05, 0.08, ellipse(0, 0, rl, 0.05, "#2a2e3a", OUTLINE, 3)), [0.02, H / 2 + 0.16],
                      [(rl + 0.05) * 2, 0.16])
    rr = 0.3 if not boss else 0.45
    parts["rearRotor"] = (svg(rr + 0.04, 0.06, ellipse(0, 0, rr, 0.045, "#2a2e3a", OUTLINE, 3)),
                          [L / 2 - 0.05, H * 0.45], [(rr + 0.04) * 2, 0.12])
    gl = 0.55 if not boss else 0.9
    tb = rect(-gl, -0.05, 0, 0.05, "#2a2e3a", OUTLINE, 3.5) + circle(0, 0, 0.12 if not boss else 0.18, dark)
    parts["turret"] = (svg(gl + 0.1, 0.2, tb), [0, 0], [(gl + 0.1) * 2, 0.4])
    return parts


ENEMIES = {
    # key: (display name, boss)
    "lightTank": ("Light Tank", False), "grenadier": ("Grenadier", False), "gunJeep": ("Gun Jeep", False),
    "flamer": ("Flamer", False), "rocketTruck": ("Rocket Truck", False), "artillery": ("Artillery", False),
    "laserWalker": ("Laser Walker", False), "attackHelicopter": ("Attack Helicopter", False),
    "rocketHelicopter": ("Rocket Helicopter", False), "teslaTrooper": ("Tesla Trooper", False),
    "heavyTank": ("Heavy Tank", False), "goliath": ("Goliath", True), "inferno": ("Inferno", True),
    "hydra": ("Hydra", True), "broodmother": ("Broodmother", True), "stormcrow": ("Stormcrow", True),
    "colossus": ("Colossus", True),
}


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(marked(path, text))


def sprite(key, part, pos, size, order, parent="chassis", name=None, angle=None):
    s = {"name": name or part, "svg": f"enemies/{key}/{part}", "pos": [round(pos[0], 3), round(pos[1], 3)],
         "size": [round(size[0], 3), round(size[1], 3)], "order": order, "parent": parent}
    if angle is not None:
        s["angle"] = angle
    return s


def plate_entry(key, boss, top):
    return {"svg": f"enemies/{key}Name", "pos": [0, 0.42]} if boss else None


def build_tank(key, recipe):
    boss = recipe.pop("boss", False)
    t = make_tank(key, boss=boss, **recipe)
    for part, (text, _, _) in t["parts"].items():
        write(os.path.join(HERE, key, part + ".svg"), text)
    p = t["parts"]
    sprites = [sprite(key, "hull", [0, 0], p["hull"][2], 5)]
    if "track" in p:
        sprites.append(sprite(key, "track", p["track"][1], p["track"][2], 2, parent="root"))
    sprites.append(sprite(key, "turret", [0, 0], p["turret"][2], 6, parent="turret"))
    tpl = {"kind": "tank", "layer": "EnemyTankMain" if boss else "EnemyTank", "mass": 6.0 if boss else 2.2,
           "collider": t["collider"], "turret": {"pos": [round(v, 3) for v in t["turret"]],
                                                 "muzzle": [round(v, 3) for v in t["muzzle"]]},
           "sprites": sprites,
           "wheels": [{"pos": w, "radius": t["wheelRadius"], "svg": f"enemies/{key}/wheel", "order": 3} for w in t["wheels"]],
           "wheelMass": 0.5 if boss else 0.2, "motorTorque": 40 if boss else 9,
           "suspension": {"frequency": 4, "dampingRatio": 0.7, "lower": -0.12, "upper": 0.12},
           "healthBar": {"pos": [0, round(t["top"] + 0.45, 3)], "width": 2.4 if boss else 1.1},
           "camera": [0, 0.6]}
    return tpl, boss


def build_walker(key, boss):
    c = ("#7a5ab0", "#3a2460", "#a68ad8") if not boss else ("#3a2a4a", "#1a1024", "#5e4a78")
    size = (1.6, 0.8) if not boss else (3.4, 1.4)
    legs_len = 1.1 if not boss else 1.9
    parts = make_walker(key, c, size, legs_len, boss)
    for part, (text, _, _) in parts.items():
        write(os.path.join(HERE, key, part + ".svg"), text)
    w, h = size
    hips = [(-w * 0.32, -h * 0.25), (w * 0.32, -h * 0.25)] if not boss else \
        [(-w * 0.38, -h * 0.2), (-w * 0.13, -h * 0.3), (w * 0.13, -h * 0.3), (w * 0.38, -h * 0.2)]
    legs, sprites = [], [sprite(key, "hull", [0, 0], parts["hull"][2], 5)]
    leg_size = parts["leg"][2]
    i = 0
    for front in (False, True):
        for j, (hx, hy) in enumerate(hips):
            legs.append({"pos": [round(hx + (0.1 if front else -0.1), 3), round(hy, 3)],
                         "phase": round(((j % 2) * 0.5 + (0.25 if front else 0)) % 1, 3),
                         "angle": round((-8 if hx < 0 else 8) * (1 if front else -1), 1)})
            sprites.append(sprite(key, "leg" if front else "legBack", [0, 0], leg_size, 6 if front else 2, parent=f"leg{i}"))
            i += 1
    sprites.append(sprite(key, "turret", [0, 0], parts["turret"][2], 7, parent="turret"))
    # The pivots sit a quarter unit under the soles: the walker's body offset takes that quarter off.
    foot_y = -h * 0.25 - legs_len - 0.25
    tpl = {"kind": "walker", "layer": "EnemyTankMain" if boss else "EnemyTank", "mass": 4.0 if boss else 1.5,
           "collider": [[round(x, 3), round(y, 3)] for x, y in
                        [(-w / 2, 0), (-w * 0.3, h / 2), (w * 0.3, h / 2), (w / 2, 0), (w * 0.3, -h / 2), (-w * 0.3, -h / 2)]],
           "turret": {"pos": [round(-w * 0.42, 3), round(h * 0.05, 3)], "muzzle": [-(0.6 if not boss else 1.0) - 0.3, 0],
                      "parent": "chassis"},
           "sprites": sprites, "legs": legs,
           "pivotBack": [round(w * 0.4, 3), round(foot_y, 3)], "pivotFront": [round(-w * 0.4, 3), round(foot_y, 3)],
           "collisionRadius": 2 if not boss else 3, "legSwing": 16,
           "healthBar": {"pos": [0, round(h / 2 + 0.45, 3)], "width": 2.4 if boss else 1.1}, "camera": [0, 0.3]}
    return tpl


def build_heli(key, boss, gun):
    c = {"attackHelicopter": ("#3f6e6a", "#1e3836", "#68a29c"), "rocketHelicopter": ("#c8a26a", "#6a5230", "#e6c894"),
         "stormcrow": ("#3a4048", "#181c22", "#5e6672")}[key]
    size = (2.2, 0.75) if not boss else (4.4, 1.4)
    parts = make_heli(key, c, size, boss, gun)
    for part, (text, _, _) in parts.items():
        write(os.path.join(HERE, key, part + ".svg"), text)
    L, H = size
    sprites = [sprite(key, "hull", [0, 0], parts["hull"][2], 5),
               sprite(key, "rotor", [0, 0], parts["rotor"][2], 7, parent="rotor"),
               sprite(key, "rearRotor", [0, 0], parts["rearRotor"][2], 6, parent="rearRotor"),
               sprite(key, "turret", [0, 0], parts["turret"][2], 4, parent="turret")]
    tpl = {"kind": "helicopter", "layer": "EnemyTankMain" if boss else "EnemyTank", "mass": 3.0 if boss else 1.0,
           "collider": [[round(x, 3), round(y, 3)] for x, y in
                        [(-L / 2, 0), (-L / 2 + 0.25, H / 2), (L * 0.15, H / 2), (L / 2, H * 0.1), (L * 0.15, -H * 0.2),
                         (-L / 2 + 0.3, -H / 2)]],
           "turret": {"pos": [round(-L * 0.3, 3), round(-H * 0.42, 3)], "muzzle": [-(0.55 if not boss else 0.9) - 0.05, 0],
                      "parent": "chassis"},
           "rotor": {"pos": parts["rotor"][1]}, "rearRotor": {"pos": parts["rearRotor"][1]},
           "sprites": sprites, "minAngle": -10 if not boss else -6, "maxAngle": 10 if not boss else 6,
           "unitsAbovePlayer": 5 if not boss else 6, "heightOscillation": 0.5, "heightOscillationTime": 0.5,
           "healthBar": {"pos": [0, round(H / 2 + 0.55, 3)], "width": 2.4 if boss else 1.1}, "camera": [0, 0]}
    return tpl


def main():
    recipes = tank_recipes()
    for key, (display, boss) in ENEMIES.items():
        if key in recipes:
            tpl, boss = build_tank(key, dict(recipes[key]))
        elif key in ("laserWalker", "broodmother"):
            tpl = build_walker(key, boss)
        else:
            tpl = build_heli(key, boss, "pods" if key == "rocketHelicopter" else "gun")
        plate, pw, ph = name_plate(display, boss)
        write(os.path.join(HERE, key + "Name.svg"), plate)
        if boss:
            tpl["namePlate"] = {"svg": f"enemies/{key}Name", "pos": [0, 0.42], "size": [pw, ph]}
        tpl = {"name": key, "displayName": display, **tpl}
        write(os.path.join(ASSETS, "enemies", key + ".json"), json.dumps(tpl, indent=1) + "\n")


if __name__ == "__main__":
    main()

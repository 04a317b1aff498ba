#!/usr/bin/env python3
"""Writes the collection cards (assets/art/cards/**.svg): a small card, a big card and a full
reveal picture for every tank, a small and a big card for every booster, and the bare frame of
each rarity (Common blue, Rare orange, Epic purple). The pictures on them are the tanks' previews
and the boosters' icons, so a new paint or icon shows up here on the next `make art`.
Run from anywhere: python3 assets/art/cards/generate_cards.py
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.dirname(HERE)
INK = "#1d1a26"
RARITY = {"Common": ("#3a7fdc", "#2859a0", "#a9ccff"),
          "Rare": ("#f08a2c", "#b9641a", "#ffd49a"),
          "Epic": ("#8a55d6", "#623a9e", "#dcc4ff")}
BOOSTER = ("#4f9a6a", "#336b47", "#bfe8c9")  # boosters' cards stay one colour: any rarity shares them
TANK_RARITY = ["Common"] * 3 + ["Rare"] * 3 + ["Epic"] * 3
BOOSTERS = ["airstrike", "repairKit", "mine", "shockwave", "forceField", "circleSaw"]


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def svg(name, w, h, body, defs=""):
    path = os.path.join(HERE, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                             f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>\n'))


def source(rel):
    """Another generator's output; runs that folder's generators first when it is not there yet."""
    path = os.path.join(ART, rel)
    if not os.path.exists(path):
        folder = os.path.join(ART, rel.split("/")[0])
        for g in sorted(os.listdir(folder)):
            if g.startswith("generate_") and g.endswith(".py"):
                subprocess.run([sys.executable, os.path.join(folder, g)], check=True, stdout=subprocess.DEVNULL)
    with open(path) as f:
        return f.read()


def picture(text, prefix, x, y, w, h):
    """The drawing inside an SVG, fitted into the box (x, y, w, h) and its ids made unique."""
    m = re.search(r'<svg[^>]*viewBox="([-\d. ]+)"[^>]*>(.*)</svg>', text, re.S)
    vx, vy, vw, vh = (float(v) for v in m.group(1).split())
    body = m.group(2).replace('id="', f'id="{prefix}').replace("url(#", f"url(#{prefix}")
    k = min(w / vw, h / vh)
    tx, ty = x + (w - vw * k) / 2 - vx * k, y + (h - vh * k) / 2 - vy * k
    return f'<g transform="translate({tx:.1f},{ty:.1f}) scale({k:.4f})">{body}</g>'


def mix(a, b, t):
    """The colour t of the way from a to b."""
    ca, cb = (int(a[i:i + 2], 16) for i in (1, 3, 5)), (int(b[i:i + 2], 16) for i in (1, 3, 5))
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(ca, cb))


def frame(w, h, colours, tag):
    """A card: rarity-coloured rim, a dark window lit from above, a name band below."""
    face, edge, light = colours
    s = w / 160
    sw = max(4, round(4 * s))
    r = 16 * s
    win = (10 * s, 10 * s, w - 20 * s, h * 0.68)
    defs = (f'<linearGradient id="{tag}w" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{mix(light, "#222634", 0.45)}"/>'
            f'<stop offset="1" stop-color="#222634"/></linearGradient>')
    body = (f'<rect x="{sw/2:.1f}" y="{sw/2 + 4*s:.1f}" width="{w - sw:.1f}" height="{h - sw - 4*s:.1f}" rx="{r:.1f}" fill="{edge}" stroke="{INK}" stroke-width="{sw}"/>'
            f'<rect x="{sw/2:.1f}" y="{sw/2:.1f}" width="{w - sw:.1f}" height="{h - sw - 4*s:.1f}" rx="{r:.1f}" fill="{face}" stroke="{INK}" stroke-width="{sw}"/>'
            f'<rect x="{win[0]:.1f}" y="{win[1]:.1f}" width="{win[2]:.1f}" height="{win[3]:.1f}" rx="{10*s:.1f}" fill="url(#{tag}w)" stroke="{INK}" stroke-width="{sw*0.75:.1f}"/>'
            f'<rect x="{14*s:.1f}" y="{h*0.68 + 18*s:.1f}" width="{w - 28*s:.1f}" height="{h*0.18:.1f}" rx="{8*s:.1f}" fill="{edge}" stroke="{INK}" stroke-width="{sw*0.6:.1f}"/>'
            f'<rect x="{18*s:.1f}" y="{14*s:.1f}" width="{w - 36*s:.1f}" height="{8*s:.1f}" rx="{4*s:.1f}" fill="#ffffff" fill-opacity="0.22"/>')
    return defs, body, win


def card(name, w, h, colours, art_text, prefix, zoom=1.0):
    defs, body, (x, y, ww, wh) = frame(w, h, colours, prefix)
    pad = ww * (0.06 - (zoom - 1) / 2)
    svg(name, w, h, body + picture(art_text, prefix + "p", x + pad, y + pad, ww - 2 * pad, wh - 2 * pad), defs)


def reveal(name, colours, art_text, prefix):
    """A new tank's full-screen picture: the tank on a glow of its rarity's colour. The glow stays
    inside the picture, so no edge shows over the screen it pops up on."""
    face, edge, light = colours
    w, h = 640, 400
    glow = "".join(f'<circle cx="320" cy="220" r="{r}" fill="{light}" fill-opacity="0.16"/>' for r in (178, 135, 95))
    body = (f'{glow}'
            f'<ellipse cx="320" cy="330" rx="230" ry="22" fill="{INK}" fill-opacity="0.35"/>')
    svg(name, w, h, body + picture(art_text, prefix + "p", 70, 40, 500, 310))


def main():
    empty = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"></svg>'
    for rarity, colours in RARITY.items():
        card("frame" + rarity, 160, 220, colours, empty, "f")
        card("frame" + rarity + "Big", 320, 440, colours, empty, "f")
    for i, rarity in enumerate(TANK_RARITY):
        tank = source(f"vehicles/tank{i}/skin0/preview.svg")
        card(f"tank{i}", 160, 220, RARITY[rarity], tank, "t", zoom=1.15)
        card(f"tank{i}Big", 320, 440, RARITY[rarity], tank, "t", zoom=1.15)
        reveal(f"tank{i}Full", RARITY[rarity], tank, "t")
    for b in BOOSTERS:
        icon = source(f"boosters/{b}Icon.svg")
        card(f"boosters/{b}", 160, 220, BOOSTER, icon, "b")
        card(f"boosters/{b}Big", 320, 440, BOOSTER, icon, "b")


main()

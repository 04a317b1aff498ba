#!/usr/bin/env python3
"""Writes the booster sprites: the objects seen in play and the button icons (`make art`)."""
import math
import os

OUT = os.path.dirname(os.path.abspath(__file__))
INK = "#2a2230"


def svg(name, size, body):
    w, h = size
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="{-w / 2} {-h / 2} {w} {h}">{body}</svg>\n')


def stroke(w=3):
    return f'stroke="{INK}" stroke-width="{w}" stroke-linejoin="round"'


def saw_blade(r, teeth=12):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.78
        pts.append(f"{rr * math.cos(a):.1f},{rr * math.sin(a):.1f}")
    return (f'<polygon points="{" ".join(pts)}" fill="#c9ced6" {stroke()}/>'
            f'<circle r="{r * 0.45:.1f}" fill="#8d95a3" {stroke()}/>'
            f'<circle r="{r * 0.14:.1f}" fill="{INK}"/>')


def mine_body():
    return (f'<path d="M-26,6 Q-26,-14 0,-14 Q26,-14 26,6 Z" fill="#5b6148" {stroke()}/>'
            f'<rect x="-30" y="4" width="60" height="8" rx="3" fill="#3d4131" {stroke()}/>'
            f'<rect x="-6" y="-20" width="12" height="7" rx="2" fill="#2f3227" {stroke()}/>')


def shield(r):
    return (f'<circle r="{r}" fill="#7fd4ff" fill-opacity="0.28" stroke="#bfefff" stroke-width="5"/>'
            f'<path d="M{-r * 0.55:.1f},{-r * 0.5:.1f} A{r * 0.75:.1f},{r * 0.75:.1f} 0 0 1 {r * 0.35:.1f},{-r * 0.7:.1f}" '
            f'fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="6" stroke-linecap="round"/>')


def ring():
    return ('<circle r="44" fill="none" stroke="#fff3c4" stroke-width="7" stroke-opacity="0.9"/>'
            '<circle r="38" fill="none" stroke="#ffb347" stroke-width="4" stroke-opacity="0.7"/>'
            '<circle r="48" fill="none" stroke="#ffffff" stroke-width="2" stroke-opacity="0.6"/>')


def flame():
    return ('<path d="M0,-22 Q14,0 0,22 Q-14,0 0,-22 Z" fill="#ff8a2a" stroke="#ffd36b" stroke-width="3"/>'
            '<path d="M0,-12 Q6,0 0,12 Q-6,0 0,-12 Z" fill="#fff4c0"/>')


def plane_missile():
    return (f'<path d="M-5,18 L-5,-10 Q0,-24 5,-10 L5,18 Z" fill="#6b7a4a" {stroke()}/>'
            f'<path d="M-5,-10 Q0,-24 5,-10 Z" fill="#f2c53d" {stroke()}/>'
            f'<path d="M-5,10 L-11,22 L-5,18 Z M5,10 L11,22 L5,18 Z" fill="#f2c53d" {stroke()}/>')


def icon(inner):
    return (f'<circle r="44" fill="#ffffff" {stroke(4)}/>'
            f'<circle r="38" fill="#f7e7b4"/>' + inner)


# In play.
svg("sawBlade", (64, 64), saw_blade(28))
svg("mineBody", (64, 44), mine_body())
svg("mineGlow", (24, 24), '<circle r="9" fill="#ff3b2f" stroke="#ffd0c8" stroke-width="3"/>')
svg("forceFieldBubble", (128, 128), shield(58))
svg("shockwaveRing", (100, 100), ring())
svg("afterBurner", (24, 48), flame())
svg("airstrikeMissile", (24, 52), plane_missile())

# Button icons and large pictures.
icons = {
    "airstrike": '<g transform="rotate(35) scale(1.4)">' + plane_missile() + '</g>',
    "repairKit": (f'<rect x="-26" y="-16" width="52" height="36" rx="6" fill="#f2f2f2" {stroke()}/>'
                  '<path d="M-5,-10 H5 V-3 H12 V7 H5 V14 H-5 V7 H-12 V-3 H-5 Z" fill="#e23a3a"/>'),
    "circleSaw": saw_blade(30),
    "shockwave": '<g transform="scale(0.8)">' + ring() + '</g><circle r="10" fill="#ffb347" stroke="#2a2230" stroke-width="3"/>',
    "mine": '<g transform="translate(0,6)">' + mine_body() + '</g><circle cy="-14" r="5" fill="#ff3b2f"/>',
    "forceField": shield(30) + '<path d="M-10,-2 L-2,8 L12,-10" fill="none" stroke="#2a2230" stroke-width="5" stroke-linecap="round"/>',
}
for name, inner in icons.items():
    svg(name + "Icon", (96, 96), icon(inner))
    svg(name, (96, 96), icon(inner))

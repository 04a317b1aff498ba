#!/usr/bin/env python3
"""Writes the league trophies (assets/art/trophies/*.svg). For each league: the cup (128 px), the
2v2 cup (a team of two cups), a small cup for lists (48 px, heavier lines) and the in-match plate
(a bar in the league's metal with the cup at its left and room for a name). Higher leagues earn
more: a gem from Platinum, wings from Master, a crown from Champion. Also `trophy`, the plain
gold cup that counts trophies beside coins and gems.
Run from anywhere: python3 assets/art/trophies/generate_trophies.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"
# league: (metal, metal shade, highlight, gem or None, wings, crown)
LEAGUES = {
    "bronze": ("#cd7f3c", "#94552a", "#f2b27a", None, False, False),
    "silver": ("#cfd6e2", "#8c95a6", "#ffffff", None, False, False),
    "gold": ("#ffc61a", "#d89400", "#fff1a8", None, False, False),
    "platinum": ("#9fe0d6", "#4fa89c", "#e6fffa", "#3a7fdc", False, False),
    "diamond": ("#8fd8ff", "#3a94c8", "#e8f8ff", "#ffffff", False, False),
    "master": ("#b684ff", "#7a48c8", "#eadcff", "#ffc61a", True, False),
    "grandmaster": ("#ff6b5e", "#b8382f", "#ffd0c8", "#ffc61a", True, False),
    "champion": ("#ffb23a", "#c9731a", "#fff0c0", "#d64545", True, True),
    "legend": ("#3b3550", "#221e30", "#ffc61a", "#ff5ad1", True, True),
}


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def write(name, w, h, vw, vh, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                             f'viewBox="0 0 {vw} {vh}">{body}</svg>\n'))


def cup(league, sw):
    """A cup in a 128-unit square."""
    metal, shade, light, gem, wings, crown = league
    out = ""
    if wings:
        for d in ("M34 46 Q8 36 4 54 Q16 52 14 62 Q24 58 26 68 Q34 60 40 62 Z",
                  "M94 46 Q120 36 124 54 Q112 52 114 62 Q104 58 102 68 Q94 60 88 62 Z"):
            out += f'<path d="{d}" fill="{light}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
    out += (f'<path d="M36 34 Q14 34 18 54 Q22 70 42 72" fill="none" stroke="{INK}" stroke-width="{sw + 8}" stroke-linecap="round"/>'
            f'<path d="M92 34 Q114 34 110 54 Q106 70 86 72" fill="none" stroke="{INK}" stroke-width="{sw + 8}" stroke-linecap="round"/>'
            f'<path d="M36 34 Q14 34 18 54 Q22 70 42 72" fill="none" stroke="{shade}" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M92 34 Q114 34 110 54 Q106 70 86 72" fill="none" stroke="{shade}" stroke-width="8" stroke-linecap="round"/>'
            f'<path d="M30 26 L98 26 L96 48 Q92 80 64 86 Q36 80 32 48 Z" fill="{metal}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<path d="M40 32 L50 32 L50 64 Q42 58 40 44 Z" fill="{light}" fill-opacity="0.7"/>'
            f'<path d="M80 30 L94 30 L92 50 Q88 74 70 82 Q84 64 80 30 Z" fill="{shade}" fill-opacity="0.6"/>'
            f'<rect x="56" y="84" width="16" height="14" fill="{shade}" stroke="{INK}" stroke-width="{sw}"/>'
            f'<path d="M40 112 L44 98 L84 98 L88 112 Z" fill="{metal}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round"/>'
            f'<rect x="34" y="110" width="60" height="12" rx="3" fill="{shade}" stroke="{INK}" stroke-width="{sw}"/>')
    if gem:
        out += (f'<polygon points="64,40 76,52 64,66 52,52" fill="{gem}" stroke="{INK}" stroke-width="{sw * 0.8:.1f}" stroke-linejoin="round"/>'
                f'<polygon points="64,44 70,52 64,52" fill="#ffffff" fill-opacity="0.6"/>')
    else:
        out += f'<circle cx="64" cy="52" r="10" fill="{shade}" stroke="{INK}" stroke-width="{sw * 0.8:.1f}"/>'
    if crown:
        out += (f'<path d="M44 24 L42 6 L54 16 L64 2 L74 16 L86 6 L84 24 Z" fill="#ffc61a" stroke="{INK}" '
                f'stroke-width="{sw}" stroke-linejoin="round"/><circle cx="64" cy="16" r="3" fill="#d64545"/>')
    return out


def team(league, sw):
    """Two cups, one behind the other: the 2v2 trophy."""
    back = f'<g transform="translate(30,10) scale(0.7)">{cup(league, sw / 0.7)}</g>'
    front = f'<g transform="translate(-4,18) scale(0.78)">{cup(league, sw / 0.78)}</g>'
    return back + front


def plate(league):
    metal, shade, light, *_ = league
    return (f'<rect x="3" y="7" width="234" height="54" rx="14" fill="{shade}" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="3" y="3" width="234" height="52" rx="14" fill="{metal}" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="16" y="9" width="208" height="8" rx="4" fill="{light}" fill-opacity="0.5"/>'
            f'<circle cx="32" cy="30" r="24" fill="#222634" stroke="{INK}" stroke-width="4"/>'
            f'<g transform="translate(9,6) scale(0.36)">{cup(league, 9)}</g>')


for name, league in LEAGUES.items():
    write(name, 128, 128, 128, 128, cup(league, 4))
    write(name + "2v2", 128, 128, 128, 128, team(league, 4))
    write(name + "Small", 48, 48, 128, 128, cup(league, 7))
    write(name + "Plate", 240, 64, 240, 64, plate(league))
write("trophy", 64, 64, 128, 128, cup(LEAGUES["gold"], 7))

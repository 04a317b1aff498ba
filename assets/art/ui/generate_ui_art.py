#!/usr/bin/env python3
"""Writes the menu and HUD art (assets/art/ui/*.svg): currency and chest icons, star and skull,
pause and sound icons, button faces with their pressed state, square and round icon buttons
(plain, toggled, disabled) and the panel frame. Flat colours
with the game's dark outline. Run from anywhere: python3 assets/art/ui/generate_ui_art.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def svg(name, w, h, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                             f'viewBox="0 0 {w} {h}">{body}</svg>\n'))


def star_points(cx, cy, outer, inner):
    import math
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = math.pi / 2 + i * math.pi / 5
        pts.append("%.1f,%.1f" % (cx + r * math.cos(a), cy - r * math.sin(a)))
    return " ".join(pts)


svg("coin", 64, 64, f'<circle cx="32" cy="32" r="28" fill="#ffc61a" stroke="{INK}" stroke-width="4"/>'
    '<circle cx="32" cy="32" r="18" fill="none" stroke="#d89400" stroke-width="4"/>'
    '<rect x="29" y="20" width="6" height="24" rx="3" fill="#fff3b0"/>')
svg("gem", 64, 64, f'<polygon points="32,6 56,24 32,58 8,24" fill="#36d1ff" stroke="{INK}" stroke-width="4" '
    'stroke-linejoin="round"/><polygon points="32,6 44,24 32,58 20,24" fill="#8be6ff"/>'
    '<line x1="8" y1="24" x2="56" y2="24" stroke="#1c8fc0" stroke-width="3"/>')
svg("chest", 72, 64, f'<rect x="6" y="22" width="60" height="36" rx="5" fill="#b86b2c" stroke="{INK}" stroke-width="4"/>'
    f'<path d="M6 26 Q36 2 66 26 Z" fill="#d98a3d" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
    f'<rect x="30" y="30" width="12" height="14" rx="2" fill="#ffd24a" stroke="{INK}" stroke-width="3"/>')
svg("star", 64, 64, f'<polygon points="{star_points(32, 34, 28, 12)}" fill="#ffd24a" stroke="{INK}" '
    'stroke-width="4" stroke-linejoin="round"/>')
svg("star_silver", 64, 64, f'<polygon points="{star_points(32, 34, 28, 12)}" fill="#d7dde8" stroke="{INK}" '
    'stroke-width="4" stroke-linejoin="round"/>')
svg("skull", 64, 64, f'<path d="M12 30 a20 20 0 0 1 40 0 v10 h-8 v12 h-24 v-12 h-8 z" fill="#f2efe6" '
    f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
    f'<circle cx="24" cy="30" r="6" fill="{INK}"/><circle cx="40" cy="30" r="6" fill="{INK}"/>')
svg("pause", 64, 64, f'<circle cx="32" cy="32" r="28" fill="#2b3048" stroke="{INK}" stroke-width="4"/>'
    '<rect x="21" y="18" width="8" height="28" rx="2" fill="#ffffff"/><rect x="35" y="18" width="8" height="28" rx="2" fill="#ffffff"/>')
svg("sound", 64, 64, f'<polygon points="10,24 22,24 36,12 36,52 22,40 10,40" fill="#ffffff" stroke="{INK}" '
    'stroke-width="3" stroke-linejoin="round"/><path d="M44 22 q8 10 0 20 M50 16 q14 16 0 32" fill="none" '
    'stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>')
for name, face, edge in (("button_green", "#3fae4f", "#2a7d37"), ("button_blue", "#3a7fdc", "#2859a0"),
                         ("button_orange", "#f08a2c", "#b9641a"), ("button_purple", "#8a55d6", "#623a9e"),
                         ("button_red", "#d64545", "#9c2e2e")):
    # The face stands on its darker edge; pressed, it sinks onto it.
    svg(name, 240, 96, f'<rect x="4" y="12" width="232" height="80" rx="26" fill="{edge}" stroke="{INK}" stroke-width="4"/>'
        f'<rect x="4" y="4" width="232" height="78" rx="26" fill="{face}" stroke="{INK}" stroke-width="4"/>'
        '<rect x="22" y="12" width="196" height="14" rx="7" fill="#ffffff" fill-opacity="0.25"/>')
    svg(name + "_pressed", 240, 96, f'<rect x="4" y="14" width="232" height="78" rx="26" fill="{face}" '
        f'stroke="{INK}" stroke-width="4"/><rect x="22" y="22" width="196" height="14" rx="7" fill="#ffffff" fill-opacity="0.18"/>')
svg("panel", 240, 160, f'<rect x="4" y="4" width="232" height="152" rx="28" fill="#222634" stroke="{INK}" stroke-width="6"/>'
    '<rect x="14" y="14" width="212" height="132" rx="20" fill="none" stroke="#3a4058" stroke-width="3"/>')
# Square and round buttons for icons: the face on its darker edge like the wide buttons; toggled
# it sits pressed in green, disabled it is grey and flat.
for name, face, edge, pressed in (("", "#4a6fb0", "#314d80", False), ("Toggled", "#3fae4f", "#2a7d37", True),
                                  ("Disabled", "#7b7f8c", "#5a5d68", True)):
    top = 14 if pressed else 4
    shine = "" if name == "Disabled" else f'<rect x="20" y="{top + 8}" width="56" height="10" rx="5" fill="#ffffff" fill-opacity="0.25"/>'
    svg("squareButton" + name, 96, 96, ("" if pressed else f'<rect x="4" y="12" width="88" height="80" rx="20" fill="{edge}" stroke="{INK}" stroke-width="4"/>')
        + f'<rect x="4" y="{top}" width="88" height="78" rx="20" fill="{face}" stroke="{INK}" stroke-width="4"/>{shine}')
    svg("roundedButton" + name, 96, 96, ("" if pressed else f'<circle cx="48" cy="52" r="42" fill="{edge}" stroke="{INK}" stroke-width="4"/>')
        + f'<circle cx="48" cy="{52 if pressed else 44}" r="40" fill="{face}" stroke="{INK}" stroke-width="4"/>'
        + ("" if name == "Disabled" else f'<ellipse cx="48" cy="{(52 if pressed else 44) - 24}" rx="22" ry="7" fill="#ffffff" fill-opacity="0.25"/>'))

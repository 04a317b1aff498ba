#!/usr/bin/env python3
"""Writes the side menu's icons (assets/art/ui/side_*.svg): shop cart, achievement trophy,
leaderboard podium and settings gear, white on the round icon button, with the alert badge.
Run from anywhere: python3 assets/art/ui/generate_side_menu_art.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#1d1a26"

sys.path.insert(0, os.path.join(HERE, ".."))
import generated_note  # noqa: E402


def svg(name, w, h, body):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as f:
        f.write(generated_note.marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                                            f'viewBox="0 0 {w} {h}">{body}</svg>\n', __file__))


STROKE = f'stroke="{INK}" stroke-width="3" stroke-linejoin="round"'

svg("side_shop", 64, 64,
    f'<path d="M6 12 h9 l7 28 h28 l6 -20 h-38" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" '
    'stroke-linejoin="round"/>'
    f'<rect x="19" y="22" width="33" height="14" rx="3" fill="#ffd24a" {STROKE}/>'
    f'<circle cx="25" cy="50" r="5" fill="#ffffff" {STROKE}/><circle cx="46" cy="50" r="5" fill="#ffffff" {STROKE}/>')
svg("side_achievements", 64, 64,
    f'<path d="M18 8 h28 v14 a14 14 0 0 1 -28 0 z" fill="#ffd24a" {STROKE}/>'
    f'<path d="M18 12 h-8 a9 9 0 0 0 10 14 M46 12 h8 a9 9 0 0 1 -10 14" fill="none" stroke="#ffd24a" stroke-width="4"/>'
    f'<rect x="28" y="35" width="8" height="10" fill="#e0a800" {STROKE}/>'
    f'<rect x="18" y="45" width="28" height="10" rx="3" fill="#ffffff" {STROKE}/>')
svg("side_leaderboards", 64, 64,
    f'<rect x="24" y="16" width="16" height="40" fill="#ffd24a" {STROKE}/>'
    f'<rect x="6" y="28" width="18" height="28" fill="#d7dde8" {STROKE}/>'
    f'<rect x="40" y="36" width="18" height="20" fill="#e39a5b" {STROKE}/>'
    f'<rect x="30" y="22" width="4" height="14" rx="1" fill="{INK}"/>')
teeth = []
for i in range(8):
    a = i * math.pi / 4
    teeth.append(f'<rect x="28" y="4" width="8" height="12" rx="2" fill="#ffffff" {STROKE} '
                 f'transform="rotate({math.degrees(a):.0f} 32 32)"/>')
svg("side_settings", 64, 64, "".join(teeth) + f'<circle cx="32" cy="32" r="18" fill="#ffffff" {STROKE}/>'
    f'<circle cx="32" cy="32" r="7" fill="#4a6fb0" {STROKE}/>')
svg("side_alert", 32, 32, f'<circle cx="16" cy="16" r="13" fill="#e0483c" {STROKE}/>'
    '<rect x="14" y="7" width="4" height="11" rx="2" fill="#ffffff"/><circle cx="16" cy="23" r="2.4" fill="#ffffff"/>')

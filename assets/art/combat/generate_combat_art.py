#!/usr/bin/env python3
"""Writes the combat art: projectiles, muzzle flashes, tracers, sparks, explosion puffs,
blast ring, coins, health pack, wrench and scrap. Flat colours with a dark outline.
Projectiles point up (+y); the game turns them along their flight path."""
import json
import os
import sys

OUT = os.path.dirname(os.path.abspath(__file__))
INK = "#2a2230"


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def svg(name, w, h, body):
    path = os.path.join(OUT, name + ".svg")
    with open(path, "w") as f:
        f.write(marked(path, f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                             f'viewBox="{-w/2} {-h/2} {w} {h}">{body}</svg>\n'))


def outline(extra=""):
    return f'stroke="{INK}" stroke-width="3" stroke-linejoin="round" {extra}'


# Projectiles (pointing up).
svg("cannonShell", 20, 40,
    f'<path d="M-6,16 L-6,-6 Q0,-18 6,-6 L6,16 Z" fill="#d9b44a" {outline()}/>'
    f'<rect x="-6" y="10" width="12" height="6" fill="#8c6a2a" {outline()}/>')
svg("grenade", 28, 28,
    f'<circle r="10" fill="#5d7a3a" {outline()}/>'
    f'<rect x="-4" y="-14" width="8" height="6" fill="#9aa0a6" {outline()}/>'
    f'<path d="M-6,0 H6 M0,-6 V6" stroke="#3e5526" stroke-width="2"/>')
svg("missile", 20, 52,
    f'<path d="M-5,18 L-5,-10 Q0,-24 5,-10 L5,18 Z" fill="#e8e4dc" {outline()}/>'
    f'<path d="M-5,-10 Q0,-24 5,-10 Z" fill="#d23a2e" {outline()}/>'
    f'<path d="M-5,10 L-10,22 L-5,18 Z M5,10 L10,22 L5,18 Z" fill="#d23a2e" {outline()}/>')
svg("laserBolt", 16, 56,
    f'<rect x="-5" y="-24" width="10" height="48" rx="5" fill="#ff3df2" {outline()}/>'
    '<rect x="-2" y="-20" width="4" height="40" rx="2" fill="#ffe6fd"/>')

# Muzzle flashes, tracer, sparks, puffs.
svg("muzzleFlash", 50, 28,
    '<polygon points="-20,0 0,-10 5,-4 22,-6 10,0 22,6 5,4 0,10" fill="#ffd84a" '
    'stroke="#ff8a1f" stroke-width="4" stroke-linejoin="round"/>')
svg("muzzleFlashSmall", 30, 18,
    '<polygon points="-12,0 0,-6 3,-2 13,-4 6,0 13,4 3,2 0,6" fill="#fff1a0" '
    'stroke="#ffa634" stroke-width="3" stroke-linejoin="round"/>')
svg("tracer", 40, 6, '<rect x="-20" y="-2" width="40" height="4" rx="2" fill="#fff2b0"/>')
svg("spark", 12, 12, '<polygon points="0,-6 2,-2 6,0 2,2 0,6 -2,2 -6,0 -2,-2" fill="#ffe066"/>')
svg("flame", 32, 32,
    '<path d="M0,-14 Q10,-2 8,6 Q6,14 0,14 Q-6,14 -8,6 Q-10,-2 0,-14 Z" fill="#ff7b1f" '
    'stroke="#c4331a" stroke-width="3"/><path d="M0,-4 Q5,3 4,7 Q2,11 0,11 Q-2,11 -4,7 Q-5,3 0,-4 Z" fill="#ffd84a"/>')
svg("puff", 40, 40, f'<circle r="16" fill="#8a8580" {outline()}/><circle cx="-5" cy="-5" r="6" fill="#a8a39e"/>')
svg("firePuff", 40, 40,
    f'<circle r="16" fill="#ff8a1f" {outline()}/><circle r="9" fill="#ffd84a"/>')
svg("dirt", 24, 24, f'<polygon points="-8,-6 6,-9 10,4 -2,10 -10,3" fill="#6b4a2b" {outline()}/>')
svg("blastRing", 100, 100,
    '<circle r="46" fill="#ffffff" fill-opacity="0.18" stroke="#ffffff" stroke-width="5"/>')
svg("bolt", 8, 8, '<circle r="3" fill="#bfe9ff"/>')

# Pickups.
svg("coin", 40, 40,
    f'<circle r="16" fill="#ffc61a" {outline()}/><circle r="10" fill="none" stroke="#d89400" stroke-width="3"/>'
    '<rect x="-2" y="-7" width="4" height="14" rx="2" fill="#fff0a8"/>')
svg("healthPack", 48, 40,
    f'<rect x="-20" y="-14" width="40" height="30" rx="5" fill="#f2f2f2" {outline()}/>'
    f'<rect x="-8" y="-20" width="16" height="7" rx="2" fill="#cfcfcf" {outline()}/>'
    '<path d="M-3,-8 H3 V-2 H9 V4 H3 V10 H-3 V4 H-9 V-2 H-3 Z" fill="#e23a3a"/>')
svg("wrench", 48, 48,
    f'<path d="M-14,16 L6,-4 Q2,-14 10,-18 L14,-12 L18,-16 Q22,-8 12,-2 L-8,20 Q-12,22 -14,16 Z" '
    f'fill="#b9c2cc" {outline()}/>')

# Scrap pieces.
svg("scrap0", 30, 24, f'<polygon points="-12,-8 10,-10 13,6 -4,10 -13,4" fill="#6d6f73" {outline()}/>')
svg("scrap1", 26, 26, f'<polygon points="-10,-10 9,-6 11,9 -8,11" fill="#7d6a55" {outline()}/>'
                      '<circle cx="0" cy="0" r="2.5" fill="#2a2230"/>')
svg("scrap2", 34, 18, f'<polygon points="-15,-4 12,-7 15,3 -12,7" fill="#55595e" {outline()}/>')

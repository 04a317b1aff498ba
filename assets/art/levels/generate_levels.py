# Writes the level art of assets/art/levels/levelN/: sky, parallax layers and ground textures.
# Flat vector shapes with dark outlines; every layer tiles seamlessly across its width.
# Run: python3 assets/art/levels/generate_levels.py
import json, random, math, os, sys
OUT = os.path.dirname(os.path.abspath(__file__))
OUTLINE = "#1d1a26"

def smooth_ridge(rng, w, base, amp, n, rough=0.5):
    # a tileable ridge line: sum of sines with whole periods over the width
    comps = [(k, rng.uniform(0, 6.283), amp * rng.uniform(0.4, 1.0) / (k ** rough)) for k in range(1, n + 1)]
    pts = []
    steps = 160
    for i in range(steps + 1):
        x = w * i / steps
        y = base
        for k, ph, a in comps:
            y -= a * math.sin(2 * math.pi * k * x / w + ph)
        pts.append((x, y))
    return pts

def path_from(pts, h):
    # The outline's closing sides sit outside the picture, so tiled copies join without a seam.
    first, last = pts[0], pts[-1]
    d = "M-12,%d L-12,%.1f " % (h + 12, first[1]) + " ".join("L%.1f,%.1f" % p for p in pts)
    d += " L%.1f,%.1f L%.1f,%d Z" % (last[0] + 12, last[1], last[0] + 12, h + 12)
    return d

def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n') % (w, h, w, h, defs, body)

def grad(id_, top, bottom, h=1024):
    return ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="%d">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>') % (id_, h, top, bottom)

def ridge_layer(rng, w, h, base, amp, n, fill, extras="", rough=0.6, stroke=3):
    RIDGE.setdefault(CUR[0], []).append(base)
    pts = smooth_ridge(rng, w, base, amp, n, rough)
    body = '<path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>' % (path_from(pts, h + 10), fill, OUTLINE, stroke)
    return body + extras, pts

def ridge_y(pts, x):
    w = pts[-1][0]
    x = x % w
    i = int(x / w * (len(pts) - 1))
    i = min(i, len(pts) - 2)
    (x0, y0), (x1, y1) = pts[i], pts[i + 1]
    t = (x - x0) / (x1 - x0)
    return y0 + (y1 - y0) * t

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated_note  # noqa: E402

def marked(path, text):
    return generated_note.marked(path, text, __file__)


def write(level, name, text):
    d = os.path.join(OUT, "level%d" % level)
    os.makedirs(d, exist_ok=True)
    path = os.path.join(d, name)
    open(path, "w").write(marked(path, text))

# --- shapes ---
def birch(x, y, s, leaf):
    if not 60 < x < W - 60: return ''
    t = '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#f2efe6" stroke="%s" stroke-width="2"/>' % (x - 4 * s, y - 70 * s, 8 * s, 70 * s, OUTLINE)
    for k in range(3):
        t += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (x - 4 * s, y - (20 + 18 * k) * s, 5 * s, 3 * s, OUTLINE)
    t += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (x, y - 85 * s, 26 * s, 34 * s, leaf, OUTLINE)
    return t

def pine(x, y, s, fill, snow):
    if not 45 < x < W - 45: return ''
    t = '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="#4a3326" stroke="%s" stroke-width="2"/>' % (x - 4 * s, y - 16 * s, 8 * s, 16 * s, OUTLINE)
    for k in range(3):
        by = y - (12 + 26 * k) * s
        ww = (30 - 7 * k) * s
        t += '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (x - ww, by, x, by - 40 * s, x + ww, by, fill, OUTLINE)
        if snow:
            t += '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s"/>' % (x - ww * 0.35, by - 26 * s, x, by - 38 * s, x + ww * 0.35, by - 26 * s, snow)
    return t

def cactus(x, y, s, fill):
    if not 50 < x < W - 50: return ''
    t = '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (x - 7 * s, y - 70 * s, 14 * s, 72 * s, 7 * s, fill, OUTLINE)
    t += '<path d="M%.1f,%.1f h-14 v-22" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x - 6 * s, y - 30 * s, OUTLINE, 12 * s)
    t += '<path d="M%.1f,%.1f h-14 v-22" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x - 6 * s, y - 30 * s, fill, 7 * s)
    t += '<path d="M%.1f,%.1f h14 v-16" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x + 6 * s, y - 44 * s, OUTLINE, 12 * s)
    t += '<path d="M%.1f,%.1f h14 v-16" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x + 6 * s, y - 44 * s, fill, 7 * s)
    return t

def castle(x, y, s, fill):
    t = ''
    # wall with crenellations and two towers
    w = 180 * s
    d = "M%.1f,%.1f " % (x, y)
    d += "V%.1f " % (y - 50 * s)
    cx = x
    while cx < x + w - 1:
        d += "H%.1f V%.1f H%.1f V%.1f " % (cx + 10 * s, y - 58 * s, cx + 20 * s, y - 50 * s)
        cx += 20 * s
    d += "V%.1f Z" % y
    t += '<path d="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (d, fill, OUTLINE)
    for tx in (x - 10 * s, x + w - 20 * s):
        t += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (tx, y - 95 * s, 30 * s, 95 * s, fill, OUTLINE)
        t += '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="#9a3b3b" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (tx - 4 * s, y - 95 * s, tx + 15 * s, y - 125 * s, tx + 34 * s, y - 95 * s, OUTLINE)
        t += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (tx + 11 * s, y - 75 * s, 8 * s, 14 * s, OUTLINE)
    t += '<path d="M%.1f,%.1f v-30 l22,8 l-22,8" fill="#d94c3d" stroke="%s" stroke-width="2"/>' % (x + w - 5 * s, y - 125 * s, OUTLINE)
    return t

def mesa(x, y, s, fill, shade):
    w = 220 * s
    d = "M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" % (x, y, x + 30 * s, y - 120 * s, x + w - 40 * s, y - 120 * s, x + w - 10 * s, y - 90 * s, x + w + 20 * s, y)
    t = '<path d="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (d, fill, OUTLINE)
    t += '<path d="M%.1f,%.1f H%.1f" stroke="%s" stroke-width="%.1f"/>' % (x + 22 * s, y - 80 * s, x + w - 5 * s, shade, 6 * s)
    return t

def ruin(x, y, s, fill):
    t = ''
    for k in range(4):
        w = (160 - 34 * k) * s
        t += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (x - w / 2, y - (k + 1) * 28 * s, w, 28 * s, fill, OUTLINE)
    t += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (x - 10 * s, y - 130 * s, 20 * s, 18 * s, OUTLINE)
    return t

def palm(x, y, s, trunk, leaf):
    if not 100 < x < W - 100: return ''
    t = '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x, y, x + 10 * s, y - 60 * s, x + 4 * s, y - 110 * s, OUTLINE, 13 * s)
    t += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (x, y, x + 10 * s, y - 60 * s, x + 4 * s, y - 110 * s, trunk, 8 * s)
    tx, ty = x + 4 * s, y - 110 * s
    for a in (-160, -120, -70, -30, 10):
        r = math.radians(a)
        ex, ey = tx + math.cos(r) * 60 * s, ty + math.sin(r) * 40 * s + 25 * s
        mx, my = tx + math.cos(r) * 30 * s, ty + math.sin(r) * 40 * s - 10 * s
        t += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (tx, ty, mx, my - 8 * s, ex, ey, mx, my + 10 * s, tx, ty, leaf, OUTLINE)
    return t

def crater(x, y, s, fill, inner):
    if not 70 < x < W - 70: return ''
    t = '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (x, y, 40 * s, 9 * s, fill, OUTLINE)
    t += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>' % (x, y + 1.5 * s, 30 * s, 5.5 * s, inner)
    return t

W, H = 2048, 1024  # every parallax layer; authored as 48 x 24 world units in the level file
RIDGE = {}

def layers_for(level, rng):
    out = []
    if level == 1:
        sky = ("#f39a6b", "#fde3a0", '<circle cx="1500" cy="330" r="70" fill="#fff2c4" stroke="#f7c66b" stroke-width="6"/>')
        b, p = ridge_layer(rng, W, H, 300, 40, 3, "#9bb7d6"); out.append(b)
        b, p = ridge_layer(rng, W, H, 360, 30, 4, "#7fae7a")
        b += castle(900, ridge_y(p, 990) + 8, 1.3, "#8e96a8"); out.append(b)
        b, p = ridge_layer(rng, W, H, 420, 25, 4, "#5d9a4f")
        for k in range(11):
            x = 90 + k * 180 + rng.uniform(-40, 40)
            b += birch(x, ridge_y(p, x) + 10, rng.uniform(0.9, 1.3), rng.choice(["#7cc45a", "#8fd066", "#6db24f"]))
        out.append(b)
        b, p = ridge_layer(rng, W, H, 470, 18, 5, "#3f7d3a")
        for k in range(16):
            x = rng.uniform(0, W)
            b += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#4f9443" stroke="%s" stroke-width="2.5"/>' % (x, ridge_y(p, x) + 6, rng.uniform(30, 55), rng.uniform(16, 26), OUTLINE)
        out.append(b)
    elif level == 2:
        sky = ("#7d8fa8", "#d4dde8", '')
        b, p = ridge_layer(rng, W, H, 260, 90, 6, "#b7c5d8", rough=0.4)
        for i in range(0, len(p) - 1):
            pass
        # snow caps: a lighter copy clipped under the ridge
        caps = smooth_ridge(random.Random(level), W, 260, 90, 6, 0.4)
        out.append(b)
        b, p = ridge_layer(rng, W, H, 340, 60, 5, "#93a6bf", rough=0.5); out.append(b)
        b, p = ridge_layer(rng, W, H, 410, 25, 4, "#e9eff6")
        for k in range(22):
            x = 40 + k * 95 + rng.uniform(-25, 25)
            b += pine(x, ridge_y(p, x) + 8, rng.uniform(0.9, 1.4), rng.choice(["#2f5b52", "#386a5c"]), "#f4f8fb")
        out.append(b)
        b, p = ridge_layer(rng, W, H, 470, 15, 5, "#ffffff"); out.append(b)
    elif level == 3:
        sky = ("#e8793f", "#f9cf8a", '<circle cx="600" cy="300" r="90" fill="#fff1c9" opacity="0.85"/>')
        b, p = ridge_layer(rng, W, H, 380, 15, 2, "#e6b48a")
        for x in (150, 780, 1400):
            b += mesa(x, ridge_y(p, x + 100) + 15, rng.uniform(1.0, 1.4), "#d7956a", "#c27b52")
        out.append(b)
        b, p = ridge_layer(rng, W, H, 380, 45, 3, "#efc07c", rough=1.0); out.append(b)
        b, p = ridge_layer(rng, W, H, 440, 30, 3, "#e6a95e", rough=1.0)
        for k in range(7):
            x = rng.uniform(0, W)
            b += cactus(x, ridge_y(p, x) + 8, rng.uniform(0.8, 1.2), "#5f9a4e")
        out.append(b)
    elif level == 4:
        sky = ("#6f9d7e", "#c7e3b8", '')
        b, p = ridge_layer(rng, W, H, 330, 40, 4, "#8fb89a")
        b += ruin(600, ridge_y(p, 600) + 10, 1.2, "#7a9a86") + ruin(1500, ridge_y(p, 1500) + 10, 0.9, "#7a9a86")
        out.append(b)
        b, p = ridge_layer(rng, W, H, 380, 35, 6, "#4f8a5c", rough=0.3)
        for k in range(14):
            x = rng.uniform(0, W)
            b += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#5c9a66" stroke="%s" stroke-width="2.5"/>' % (x, ridge_y(p, x) + 10, rng.uniform(30, 60), OUTLINE)
        out.append(b)
        b, p = ridge_layer(rng, W, H, 440, 30, 5, "#2f6b3c", rough=0.4)
        for k in range(8):
            x = 60 + k * 260 + rng.uniform(-50, 50)
            b += palm(x, ridge_y(p, x) + 8, rng.uniform(1.0, 1.5), "#8a6a44", "#3e8f45")
        out.append(b)
        # hanging vines under a strip of canopy along the top, the nearest layer
        canopy = "M-12,-12 L-12,60 " + " ".join("Q%.1f,%.1f %.1f,%.1f" % (x + 32, 110 if (x // 64) % 2 else 70, x + 64, 60) for x in range(-12, W + 12, 64)) + " L%d,-12 Z" % (W + 12)
        v = '<path d="%s" fill="#2e6b35" stroke="%s" stroke-width="3" stroke-linejoin="round"/>' % (canopy, OUTLINE)
        for k in range(18):
            x = k * 115 + rng.uniform(0, 40)
            ln = rng.uniform(140, 300)
            v += '<path d="M%.1f,40 Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="9" stroke-linecap="round"/>' % (x, x + 20, ln / 2, x + 5, ln, OUTLINE)
            v += '<path d="M%.1f,40 Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="#2c7a3a" stroke-width="5" stroke-linecap="round"/>' % (x, x + 20, ln / 2, x + 5, ln)
            v += '<ellipse cx="%.1f" cy="%.1f" rx="12" ry="7" fill="#3e9a4a" stroke="%s" stroke-width="2"/>' % (x + 5, ln, OUTLINE)
        out.append(v)
    else:
        stars = ''.join('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#ffffff" opacity="%.2f"/>' % (rng.uniform(0, W), rng.uniform(0, 420), rng.uniform(0.8, 2.2), rng.uniform(0.4, 1)) for _ in range(160))
        earth = ('<circle cx="1450" cy="240" r="85" fill="#3f7fd1" stroke="#0b0b14" stroke-width="4"/>'
                 '<path d="M1395,205 q30,-25 60,0 q10,30 -25,40 q-30,5 -35,-40 Z" fill="#5bb35a"/>'
                 '<path d="M1470,265 q25,-10 40,10 q-5,25 -35,20 Z" fill="#5bb35a"/>'
                 '<path d="M1380,280 q40,20 90,5" fill="none" stroke="#ffffff" stroke-width="8" opacity="0.7" stroke-linecap="round"/>')
        sky = ("#05050c", "#1c1f33", stars + earth)
        b, p = ridge_layer(rng, W, H, 380, 40, 3, "#5d6170", rough=0.8); out.append(b)
        b, p = ridge_layer(rng, W, H, 420, 35, 5, "#80848f", rough=0.6)
        for k in range(6):
            x = rng.uniform(0, W)
            b += crater(x, ridge_y(p, x) + 20, rng.uniform(0.8, 1.5), "#6d717c", "#565a65")
        out.append(b)
        b, p = ridge_layer(rng, W, H, 465, 20, 6, "#a3a6ae", rough=0.5)
        for k in range(9):
            x = rng.uniform(0, W)
            y = ridge_y(p, x) + 4
            r = rng.uniform(14, 30)
            b += '<path d="M%.1f,%.1f l%.1f,%.1f l%.1f,%.1f l%.1f,%.1f Z" fill="#8c8f99" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (x - r, y, r * 0.6, -r * 1.1, r * 0.9, -r * 0.2, r * 0.5, r * 1.3, OUTLINE)
        out.append(b)
    return sky, out

def clouds(level):
    # Soft outlined clouds that drift across the sky (a parallax layer with its own drift).
    rng = random.Random(500 + level)
    fill, shade = {1: ("#fff4e6", "#f6d8c4"), 2: ("#eef2f7", "#cdd6e2"), 3: ("#fbe3c2", "#f0c79a"),
                   4: ("#e4f1e0", "#c3dcc0")}[level]
    body = ''
    for k in range(7):
        cx = 140 + k * 290 + rng.uniform(-60, 60)
        cy = rng.uniform(90, 260)
        s = rng.uniform(0.45, 0.8)
        puffs = [(-60, 10, 38), (-20, -14, 52), (30, -4, 44), (68, 12, 32)]
        outline = ''.join('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="5"/>' % (cx + dx * s, cy + dy * s, r * s, fill, OUTLINE) for dx, dy, r in puffs)
        inner = ''.join('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx + dx * s, cy + dy * s, r * s - 2.5, fill) for dx, dy, r in puffs)
        # A flat, slightly darker underside under the puffs.
        base = '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="5"/>' % (
            cx - 70 * s, cy + 14 * s, 140 * s, 30 * s, 15 * s, shade, OUTLINE)
        body += base + outline + inner
    write(level, "clouds.svg", svg(W, H, body))

def ground_svgs(level):
    # ground: the surface band (only its top 0.4 units show above the middle ground)
    cols = {1: ("#6cc04a", "#4e9a36", "#7b5233", "#5e3d25", "#8a6040"),
            2: ("#f4f8fc", "#cfdbe8", "#6f7a88", "#545e6b", "#87909d"),
            3: ("#f3cf7e", "#e2b462", "#d19a55", "#b98244", "#e0ad6a"),
            4: ("#3f8f3c", "#2d6e2c", "#4a3424", "#35251a", "#5a4330"),
            5: ("#b9bcc4", "#9ea1aa", "#6e717b", "#5a5d66", "#80838d")}[level]
    top, tuft, soil, soil_dark, stone = cols
    g = '<rect width="64" height="640" fill="%s"/>' % top
    for k in range(4):
        x = 8 + k * 16
        g += '<path d="M%d,640 V0" stroke="%s" stroke-width="3"/>' % (x, tuft)
    # The dark outline of the surface: the mesh maps the picture's top row onto the ground line.
    g += '<rect width="64" height="4" fill="%s"/>' % OUTLINE
    mg = '<rect width="128" height="1280" fill="%s"/>' % soil
    rng = random.Random(100 + level)
    # The band starts 0.4 units under the surface, which samples from about pixel 43 down.
    mg += '<rect y="40" width="128" height="7" fill="%s" opacity="0.55"/>' % soil_dark
    for k in range(26):
        x, y = rng.uniform(10, 118), rng.uniform(60, 1240)
        r = rng.uniform(5, 13)
        mg += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" stroke="%s" stroke-width="2"/>' % (x, y, r, r * 0.7, stone, soil_dark)
    for k in range(5):
        y = 200 + k * 220 + rng.uniform(-40, 40)
        mg += '<path d="M0,%.1f Q64,%.1f 128,%.1f" fill="none" stroke="%s" stroke-width="6" opacity="0.6"/>' % (y, y + rng.uniform(-20, 20), y, soil_dark)
    write(level, "ground.svg", svg(64, 640, g))
    write(level, "middle_ground.svg", svg(128, 1280, mg))

CUR = [0]
for level in range(1, 6):
    CUR[0] = level
    rng = random.Random(level * 7919)
    (top, bottom, extra), layers = layers_for(level, rng)
    write(level, "sky.svg", svg(W, H, '<rect width="%d" height="%d" fill="url(#sky)"/>' % (W, H) + extra.replace('cy="', 'cy="') , grad("sky", top, bottom)))
    for i, body in enumerate(layers):
        write(level, "layer%d.svg" % i, svg(W, H, body))
    ground_svgs(level)
    if level <= 4:
        clouds(level)
    print(level, len(layers), RIDGE.get(level))

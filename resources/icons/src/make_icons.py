#!/usr/bin/env python3
"""Draws the client's built-in icons and branding pictures.

Every picture is a small SVG (written to resources/icons/src/svg/) made of
the shapes below: one 32 x 32 grid, 2 px round strokes in one ink colour,
accent colours only where a colour carries meaning (state, alarm, signal).
The SVGs are rendered to the PNG files the resource file lists, at the paths
that stored settings and layouts name (":/icons/NAME.png").

    python3 resources/icons/src/make_icons.py      # needs rsvg-convert (librsvg2-bin)

States: "on_NAME" is the picture in white on the active-state orange tile,
"off_NAME" the picture in the muted ink.
"""

import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.dirname(HERE)
SVG_DIR = os.path.join(HERE, "svg")

INK = "#31363b"  # drawn as #eff0f1 under the Dark look (client/app/qicontheme.cpp)
MUTED = "#8a9299"
WHITE = "#ffffff"
RED = "#da4453"
GREEN = "#27ae60"
YELLOW = "#f6b91e"
ORANGE = "#f67400"
BLUE = "#2980b9"
ON_TILE = "#bc6f00"  # the active-state colour the icon manager derives with too

# ---------------------------------------------------------------- primitives
# Each shape is a function of the ink colour, so state variants recolour it.


def st(c, w=2.0):
    return f'fill="none" stroke="{c}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def path(d, w=2.0, fill=None):
    def draw(c):
        if fill:
            f = c if fill == "ink" else fill
            return f'<path d="{d}" fill="{f}" stroke="{c}" stroke-width="{w}" stroke-linejoin="round"/>'
        return f'<path d="{d}" {st(c, w)}/>'
    return draw


def solid(d, colour=None):
    return lambda c: f'<path d="{d}" fill="{colour or c}"/>'


def circle(cx, cy, r, w=2.0, fill=None):
    def draw(c):
        f = "none" if fill is None else (c if fill == "ink" else fill)
        sw = f'stroke="{c}" stroke-width="{w}"' if w else 'stroke="none"'
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{f}" {sw}/>'
    return draw


def rect(x, y, w, h, r=1.5, sw=2.0, fill=None):
    def draw(c):
        f = "none" if fill is None else (c if fill == "ink" else fill)
        s = f'stroke="{c}" stroke-width="{sw}" stroke-linejoin="round"' if sw else 'stroke="none"'
        return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{f}" {s}/>'
    return draw


def fixed(shape, colour):
    """A shape that keeps its own colour whatever the ink."""
    return lambda c: shape(colour)


def group(*shapes):
    return list(shapes)


def arrow(angle_deg, length=20, cx=16, cy=16, head=6, w=2.4):
    """A straight arrow through (cx, cy) pointing at angle (0 = right, 90 = up)."""
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), -math.sin(a)
    x1, y1 = cx - dx * length / 2, cy - dy * length / 2
    x2, y2 = cx + dx * length / 2, cy + dy * length / 2
    hx1 = x2 - head * (dx * math.cos(0.7) - dy * math.sin(0.7))
    hy1 = y2 - head * (dy * math.cos(0.7) + dx * math.sin(0.7))
    hx2 = x2 - head * (dx * math.cos(-0.7) - dy * math.sin(-0.7))
    hy2 = y2 - head * (dy * math.cos(-0.7) + dx * math.sin(-0.7))
    return path(f"M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f} M{hx1:.2f} {hy1:.2f} L{x2:.2f} {y2:.2f} L{hx2:.2f} {hy2:.2f}", w)


def ptz_arrow(angle_deg):
    """The PTZ pad's direction: a solid pointer in a ring, so diagonals read at once."""
    a = math.radians(angle_deg)
    dx, dy = math.cos(a), -math.sin(a)
    px, py = -dy, dx
    tip = (16 + dx * 11, 16 + dy * 11)
    base = (16 + dx * 1, 16 + dy * 1)
    l = (base[0] + px * 7, base[1] + py * 7)
    r = (base[0] - px * 7, base[1] - py * 7)
    tail1 = (16 - dx * 9 + px * 2.2, 16 - dy * 9 + py * 2.2)
    tail2 = (16 - dx * 9 - px * 2.2, 16 - dy * 9 - py * 2.2)
    b1 = (base[0] + px * 2.2, base[1] + py * 2.2)
    b2 = (base[0] - px * 2.2, base[1] - py * 2.2)
    d = (f"M{tip[0]:.2f} {tip[1]:.2f} L{l[0]:.2f} {l[1]:.2f} L{b1[0]:.2f} {b1[1]:.2f} "
         f"L{tail1[0]:.2f} {tail1[1]:.2f} L{tail2[0]:.2f} {tail2[1]:.2f} L{b2[0]:.2f} {b2[1]:.2f} "
         f"L{r[0]:.2f} {r[1]:.2f} Z")
    return [path(d, 1.2, fill="ink")]


def star_points(cx, cy, r1, r2, n=5):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(90 + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.2f} {cy - r * math.sin(a):.2f}")
    return "M" + " L".join(pts) + " Z"


def gear(cx=16, cy=16, r=9, teeth=8, w=2.0):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        rr = r if (i % 4) in (0, 1) else r - 2.6
        pts.append(f"{cx + rr * math.cos(a):.2f} {cy + rr * math.sin(a):.2f}")
    return [path("M" + " L".join(pts) + " Z", w), circle(cx, cy, r * 0.33, w)]


# ------------------------------------------------------------------ glyphs
G = {}

G["plus"] = [path("M16 7 V25 M7 16 H25", 2.6)]
G["minus"] = [path("M7 16 H25", 2.6)]
G["cross"] = [path("M9 9 L23 23 M23 9 L9 23", 2.6)]
G["check"] = [path("M7 16.5 L13.5 23 L25.5 9.5", 2.8)]
G["door"] = [path("M9 28 V5 H23 V28"), path("M5 28 H27"), circle(19.5, 17, 1.4, 0, fill="ink")]
G["key"] = [circle(10, 16, 5.5), path("M15.5 16 H27 M23 16 V21 M27 16 V20")]
G["bell"] = [path("M8 23 H24 C22 21 22 19 22 14 C22 10.5 19.5 8 16 8 C12.5 8 10 10.5 10 14 C10 19 10 21 8 23 Z"),
             path("M14 26 C14.5 27.5 17.5 27.5 18 26"), path("M16 5 V8")]
G["folder"] = [path("M4 9 C4 8 5 7 6 7 H12 L15 10 H26 C27 10 28 11 28 12 V24 C28 25 27 26 26 26 H6 C5 26 4 25 4 24 Z")]
G["folder_open"] = [path("M4 24 V9 C4 8 5 7 6 7 H12 L15 10 H24 C25 10 26 11 26 12 V14"),
                    path("M4 24 L8 14 H29 L25 24 Z")]
G["page"] = [path("M8 4 H19 L25 10 V28 H8 Z"), path("M19 4 V10 H25")]
G["lines"] = [path("M12 15 H21 M12 19 H21 M12 23 H18")]
G["disk"] = [path("M6 6 H22 L26 10 V26 H6 Z"), path("M11 6 V12 H20 V6"), rect(10, 17, 12, 9, 0.5)]
G["magnifier"] = [circle(13.5, 13.5, 7.5), path("M19 19 L26.5 26.5", 3)]
G["clock"] = [circle(16, 16, 11), path("M16 9 V16 L21 19")]
G["calendar"] = [rect(5, 7, 22, 20, 2), path("M5 13 H27 M11 4 V9 M21 4 V9")]
G["user"] = [circle(16, 11, 5), path("M6.5 27 C7 20.5 11 18 16 18 C21 18 25 20.5 25.5 27 Z")]
G["monitor"] = [rect(4, 6, 24, 16, 1.5), path("M12 27 H20 M16 22 V27")]
G["server"] = [rect(6, 5, 20, 9, 1.5), rect(6, 18, 20, 9, 1.5),
               circle(10.5, 9.5, 1.3, 0, fill="ink"), circle(10.5, 22.5, 1.3, 0, fill="ink"),
               path("M15 9.5 H22 M15 22.5 H22")]
G["cylinder"] = [path("M6 8 V24 C6 26.5 10.5 28 16 28 C21.5 28 26 26.5 26 24 V8"),
                 path("M6 8 C6 5.5 10.5 4 16 4 C21.5 4 26 5.5 26 8 C26 10.5 21.5 12 16 12 C10.5 12 6 10.5 6 8 Z"),
                 path("M6 16 C6 18.5 10.5 20 16 20 C21.5 20 26 18.5 26 16")]
G["lock_closed"] = [rect(7, 14, 18, 13, 2), path("M11 14 V10 C11 7 13 5 16 5 C19 5 21 7 21 10 V14"),
                    path("M16 19 V22", 2.6)]
G["lock_open"] = [rect(7, 14, 18, 13, 2), path("M11 14 V10 C11 7 13 5 16 5 C19 5 21 7 21 9.5"),
                  path("M16 19 V22", 2.6)]
G["speaker"] = [path("M5 12 H10 L17 6 V26 L10 20 H5 Z")]
G["waves"] = [path("M21 12 C22.5 14 22.5 18 21 20 M24.5 9 C27.5 13 27.5 19 24.5 23")]
G["camera_cctv"] = [path("M4 10 L22 6 L24 14 L6 18 Z"), path("M24 10 L28 9 L28.8 12.5 L24.8 13.4"),
                    path("M12 16.5 L13 22 H6 M6 19 V25")]
G["camcorder"] = [rect(4, 9, 17, 14, 2), path("M21 14 L28 10 V22 L21 18")]
G["photo"] = [path("M4 11 C4 10 5 9 6 9 H10 L12 6 H20 L22 9 H26 C27 9 28 10 28 11 V24 C28 25 27 26 26 26 H6 C5 26 4 25 4 24 Z"),
              circle(16, 17, 5)]
G["triangle_right"] = [path("M10 6 L25 16 L10 26 Z", 2, fill="ink")]
G["triangle_left"] = [path("M22 6 L7 16 L22 26 Z", 2, fill="ink")]
G["square"] = [rect(8, 8, 16, 16, 1.5, 2, fill="ink")]
G["star"] = [path(star_points(16, 16.5, 12, 5), 2)]
G["trash"] = [path("M6 9 H26 M13 9 V6 H19 V9"), path("M8.5 9 L10 27 H22 L23.5 9"), path("M14 14 V22 M18 14 V22")]
G["pencil"] = [path("M6 26 L7.5 20 L21 6.5 L25.5 11 L12 24.5 Z"), path("M18.5 9 L23 13.5")]
G["envelope"] = [rect(4, 8, 24, 17, 1.5), path("M4.5 9 L16 18 L27.5 9")]
G["bubble"] = [path("M5 7 H27 V21 H14 L8 26 V21 H5 Z")]
G["globe"] = [circle(16, 16, 11), path("M5 16 H27 M16 5 C11 10 11 22 16 27 M16 5 C21 10 21 22 16 27")]
G["house"] = [path("M5 15 L16 5 L27 15"), path("M8 13 V27 H24 V13"), path("M14 27 V20 H18 V27")]
G["grid"] = [rect(5, 5, 22, 22, 1.5), path("M16 5 V27 M5 16 H27")]
G["window"] = [rect(4, 6, 24, 20, 2), path("M4 11 H28")]
G["power"] = [path("M11 8.5 C7.5 10.5 5.5 14 6 18 C6.5 23 11 27 16 27 C21 27 25.5 23 26 18 C26.5 14 24.5 10.5 21 8.5"),
              path("M16 4 V15", 2.6)]
G["chain"] = [path("M14 18 C12 16 12 13 14 11 L17 8 C19 6 22 6 24 8 C26 10 26 13 24 15 L22.5 16.5"),
              path("M18 14 C20 16 20 19 18 21 L15 24 C13 26 10 26 8 24 C6 22 6 19 8 17 L9.5 15.5")]
G["bars"] = [path("M6 27 H26"), rect(7, 16, 4, 11, 0.5, 2), rect(14, 9, 4, 18, 0.5, 2), rect(21, 13, 4, 14, 0.5, 2)]
G["eye"] = [path("M3 16 C7 9 11 7 16 7 C21 7 25 9 29 16 C25 23 21 25 16 25 C11 25 7 23 3 16 Z"),
            circle(16, 16, 4.5)]
G["pin"] = [path("M12 5 H20 M13 5 V13 L9 18 H23 L19 13 V5"), path("M16 18 V27")]
G["film"] = [rect(5, 6, 22, 20, 1.5), path("M10 6 V26 M22 6 V26"),
             path("M5 11 H10 M5 16 H10 M5 21 H10 M22 11 H27 M22 16 H27 M22 21 H27")]
G["picture"] = [rect(4, 6, 24, 20, 2), circle(11, 12, 2.5), path("M4.5 23 L12 16 L17 21 L21 17 L27.5 23")]
G["wifi"] = [path("M4.5 12.5 C11 6.5 21 6.5 27.5 12.5 M8.5 16.5 C12.5 12.8 19.5 12.8 23.5 16.5 M12.5 20.5 C14.5 18.8 17.5 18.8 19.5 20.5"),
             circle(16, 25, 1.8, 0, fill="ink")]
G["bolt"] = [path("M18 3 L7 18 H15 L13 29 L25 13 H17 Z", 2, fill="ink")]
G["flame"] = [path("M16 29 C10 29 7 25 7 20 C7 14 12 12 12 6 C15 8 17 11 17 14 C18.5 12.5 19 11 19 9 C23 12 25 16 25 20 C25 25 22 29 16 29 Z")]
G["plug"] = [path("M12 4 V10 M20 4 V10"), path("M9 10 H23 V15 C23 19 20 22 16 22 C12 22 9 19 9 15 Z"), path("M16 22 V28")]
G["bulb"] = [path("M12 21 C12 18 8 16 8 12 C8 7.5 11.5 4 16 4 C20.5 4 24 7.5 24 12 C24 16 20 18 20 21 Z"),
             path("M12 25 H20 M13.5 28.5 H18.5")]
G["checkbox"] = [rect(5, 5, 22, 22, 3)]
G["tab"] = [path("M4 26 H28 M6 26 V9 C6 8 7 7 8 7 H16 C17 7 18 8 18 9 V13 H26 C27 13 28 14 28 15 V26")]
G["person"] = [circle(16, 6.5, 3), path("M16 11 V19 M10 15 L16 12 L22 15 M16 19 L11.5 28 M16 19 L20.5 28")]
G["battery"] = [rect(4, 10, 22, 12, 2), path("M28 14 V18", 3), rect(7, 13, 10, 6, 0.5, 0, fill="ink")]
G["car"] = [path("M4 21 V16 L8 10 H24 L28 16 V21 Z"), path("M8 15.5 H24"), circle(9.5, 23, 2.5, 2, fill="#ffffff"),
            circle(22.5, 23, 2.5, 2, fill="#ffffff")]
G["gauge"] = [path("M5 23 C4 14 10 7 16 7 C22 7 28 14 27 23 Z"), path("M16 20 L21.5 12.5", 2.4), circle(16, 20, 1.8, 0, fill="ink")]
G["flag"] = [path("M8 28 V4"), path("M8 5 H24 L20 10.5 L24 16 H8", 2, fill=None)]
G["cigarette"] = [rect(4, 18, 24, 5, 1, 2), path("M22 18 V23"), path("M24 6 C22 8 26 10 24 13 M27 6 C25 8 29 10 27 13")]
G["thermometer"] = [path("M13 19.5 V7 C13 5 14.5 4 16 4 C17.5 4 19 5 19 7 V19.5 C21 20.7 22 22.5 22 24.5 C22 27.5 19.5 29 16 29 C12.5 29 10 27.5 10 24.5 C10 22.5 11 20.7 13 19.5 Z"),
                    circle(16, 24.5, 2.5, 0, fill=RED), path("M16 12 V22", 2.4)]
G["flask"] = [path("M12 4 H20 M13 4 V12 L6 25 C5.5 26.5 6.5 28 8 28 H24 C25.5 28 26.5 26.5 26 25 L19 12 V4"),
              path("M9.5 20 H22.5")]
G["aperture"] = [circle(16, 16, 11)]
G["receipt"] = [path("M8 4 H24 V28 L21 26 L18.5 28 L16 26 L13.5 28 L11 26 L8 28 Z"), path("M12 10 H20 M12 14 H20 M12 18 H17")]
G["plate"] = [rect(3, 9, 26, 14, 2), path("M8 13 V19 M11 13 V19 M15 13 H18 V19 M21 13 L24 19 M24 13 L21 19")]
G["menu"] = [path("M6 9 H26 M6 16 H26 M6 23 H26", 2.4)]
G["text_t"] = [path("M7 8 V6 H25 V8 M16 6 V26 M12 26 H20", 2.4)]
G["scissors"] = [circle(9, 23, 3.5), circle(23, 23, 3.5), path("M11.5 20.5 L22 5 M20.5 20.5 L10 5")]
G["clipboard"] = [path("M11 6 H8 V28 H24 V6 H21"), rect(11, 4, 10, 4, 1), path("M12 15 H20 M12 19 H20 M12 23 H17")]
G["copy"] = [rect(10, 10, 16, 18, 1.5), path("M6 22 V5 H20")]
G["undo"] = [path("M9 13 H20 C24 13 26 16 26 19 C26 22.5 24 25 20 25 H12"), path("M13 8 L8 13 L13 18")]
G["redo"] = [path("M23 13 H12 C8 13 6 16 6 19 C6 22.5 8 25 12 25 H20"), path("M19 8 L24 13 L19 18")]
G["refresh"] = [path("M25 11 C23 7.5 19.8 5.5 16 5.5 C10.2 5.5 5.5 10.2 5.5 16 C5.5 21.8 10.2 26.5 16 26.5 C20.5 26.5 24.3 23.7 25.8 19.6"),
                path("M25.5 4.5 V11.5 H18.5")]
G["toolbox"] = [rect(4, 11, 24, 15, 2), path("M12 11 V7 H20 V11 M4 17 H28 M14 17 V20 H18 V17")]
G["wand"] = [path("M5 27 L19 13", 2.6), path("M19 13 L22 10"), path(star_points(23.5, 8.5, 4.5, 1.8), 1.2, fill="ink"),
             path("M9 7 V11 M7 9 H11 M25 19 V23 M23 21 H27")]
G["fan"] = [circle(16, 16, 2), path("M16 14 C14 8 15 4 19 4 C22 4 22 9 17.5 14.5 M18 16.5 C24 15 28 16 28 20 C28 23 23 23 17.5 17.8 M14 17 C10 21.5 7 24.5 5 22 C3.5 20 6 16 14 15.5")]
G["headphones"] = [path("M6 22 V16 C6 10 10.5 5.5 16 5.5 C21.5 5.5 26 10 26 16 V22"),
                   rect(4, 18, 5, 9, 1.5, 2, fill="ink"), rect(23, 18, 5, 9, 1.5, 2, fill="ink")]
G["mic"] = [rect(12, 4, 8, 14, 4), path("M8 14 C8 19 11.5 22 16 22 C20.5 22 24 19 24 14 M16 22 V27 M12 27 H20")]
G["megaphone"] = [path("M5 13 H10 L24 6 V26 L10 19 H5 Z"), path("M9 19 L11 27 H15 L13.5 20")]
G["keyboard"] = [rect(3, 8, 26, 16, 2), path("M7 12.5 H8 M11 12.5 H12 M15 12.5 H16 M19 12.5 H20 M23 12.5 H24 M7 16 H8 M11 16 H12 M15 16 H16 M19 16 H20 M23 16 H24 M10 20 H22", 2.2)]
G["joystick"] = [path("M6 24 H26 V28 H6 Z"), path("M9 24 C9 21 12 20 16 20 C20 20 23 21 23 24"), path("M16 20 V11", 2.6),
                 circle(16, 8, 4, 2, fill="ink")]
G["wave"] = [path("M3 16 H7 L9.5 9 L12.5 23 L15.5 5 L18.5 27 L21.5 11 L24 19 L25.5 16 H29")]
G["hdd"] = [rect(4, 6, 24, 20, 2), circle(16, 14, 5), path("M16 14 L16.01 14", 3), path("M8 22.5 H13"),
            circle(24, 22.5, 1.1, 0, fill="ink")]
G["network"] = [rect(12, 4, 8, 7, 1), rect(3, 21, 8, 7, 1), rect(21, 21, 8, 7, 1), path("M16 11 V16 M7 21 V16 H25 V21")]
G["dots"] = [path("M8 16 H8.01 M16 16 H16.01 M24 16 H24.01", 3.4)]
G["item_list"] = [path("M11 8 H26 M11 16 H26 M11 24 H26"), path("M6 8 H6.01 M6 16 H6.01 M6 24 H6.01", 3)]
G["shield"] = [path("M16 4 L26 8 V15 C26 21 22 26 16 28 C10 26 6 21 6 15 V8 Z")]
G["code"] = [path("M12 13 L9 17 L12 21 M20 13 L23 17 L20 21 M17.5 12 L14.5 22")]


def state_tile(shapes, c):
    return [rect(2, 2, 28, 28, 5, 0, fill=ON_TILE)(c)] + [s(WHITE) for s in shapes]


def small(glyph, scale, dx, dy):
    """A glyph drawn smaller at (dx, dy): the badge in a corner."""
    def draw(c):
        inner = "".join(s(c) for s in G[glyph] if True)
        return f'<g transform="translate({dx} {dy}) scale({scale})">{inner}</g>'
    return draw


def badge(shape_list, cx, cy, r=6.5, fill=WHITE):
    """A round badge that masks what lies under it, then holds its own shapes."""
    def draw(c):
        return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="none"/>' + "".join(s(c) for s in shape_list)
    return draw


def tint(glyph, colour):
    return [fixed(s, colour) for s in G[glyph]]


# ------------------------------------------------------------------ names
I = {}


def icon(name, *parts):
    shapes = []
    for p in parts:
        if isinstance(p, str):
            shapes += G[p]
        elif isinstance(p, list):
            shapes += p
        else:
            shapes.append(p)
    I[name] = shapes


plus_badge = badge([fixed(path("M24 20.5 V29.5 M19.5 25 H28.5", 2.4), GREEN)], 24, 25)
gear_badge = badge([fixed(s, INK) for s in gear(24, 24, 5.5, 6, 1.6)], 24, 24, 7)
play_badge = badge([fixed(path("M21.5 20.5 L28 24.5 L21.5 28.5 Z", 1.6, fill=GREEN), GREEN)], 24, 24.5, 6.5)
down_badge = badge([fixed(path("M24 19 V28 M20.5 25 L24 28.5 L27.5 25", 2.2), BLUE)], 24, 24, 6.5)

icon("access", "key")
icon("access_control", "shield", circle(16, 14, 2.5), path("M16 16.5 V21"))
icon("add", fixed(G["plus"][0], GREEN))
icon("addressbar_hide", path("M5 7 H27"), path("M10 20 L16 14 L22 20", 2.4))
icon("addressbar_show", path("M5 7 H27"), path("M10 14 L16 20 L22 14", 2.4))
icon("adress_book", path("M8 4 H25 V28 H8 Z"), path("M5 9 H10 M5 16 H10 M5 23 H10"), circle(16.5, 13, 3),
     path("M11.5 22 C12 18.5 14 17 16.5 17 C19 17 21 18.5 21.5 22"))
I["adress_book_light"] = [fixed(s, MUTED) for s in I["adress_book"]]
icon("apply", fixed(G["check"][0], GREEN))
icon("archive", path("M6.5 12 C8.2 7.4 11.8 5 16 5 C22 5 27 10 27 16 C27 22 22 27 16 27 C11 27 7 23.8 5.6 19.2"),
     path("M5 6 V12 H11"), path("M16 10 V16 L20 19"))
icon("audio", "speaker", "waves")
icon("audio_head", "headphones", path("M12 14 V20 M16 11 V23 M20 14 V20", 1.8))
icon("audio_headphone", "headphones")
icon("audio_megaphone", "megaphone", path("M27 12 V20"))
icon("audio_mic", "mic")
icon("audio_speaker", rect(7, 3, 18, 26, 2), circle(16, 19.5, 5), circle(16, 9, 2))
icon("audio_wave", "wave")
icon("back", arrow(180, 20))
icon("forward", arrow(0, 20))
icon("backup", "disk", down_badge)
icon("bell_gray", [fixed(s, MUTED) for s in G["bell"]])
icon("bell_red", path("M8 23 H24 C22 21 22 19 22 14 C22 10.5 19.5 8 16 8 C12.5 8 10 10.5 10 14 C10 19 10 21 8 23 Z", 2, fill=RED),
     path("M14 26 C14.5 27.5 17.5 27.5 18 26"), path("M16 5 V8"))
icon("browse", "folder_open")
icon("browser_refresh", "refresh")
icon("browser_stop", fixed(G["cross"][0], RED))
icon("button_add", rect(4, 4, 24, 24, 4), fixed(path("M16 10 V22 M10 16 H22", 2.6), GREEN))
icon("button_config", rect(3, 3, 26, 26, 4), gear(16, 16, 8, 8, 1.8))
icon("button_delete", rect(4, 4, 24, 24, 4), fixed(path("M10 16 H22", 2.6), RED))
icon("calendar", "calendar", path("M10 18 H10.01 M16 18 H16.01 M22 18 H22.01 M10 23 H10.01 M16 23 H16.01 M22 23 H22.01", 2.8))
icon("day", "calendar", rect(13, 16.5, 6, 6, 1, 0, fill=BLUE))
icon("time_table", "calendar", path("M9 17.5 H23 M9 22.5 H19"))
icon("scheduler", "calendar", badge([fixed(circle(23.5, 23.5, 5.2, 1.8), INK), fixed(path("M23.5 20.5 V23.5 H26", 1.8), INK)], 23.5, 23.5, 7))
icon("database_events", "cylinder", badge([fixed(path("M20 21 H28 M20 25 H28 M20 29 H25", 1.8), BLUE)], 24, 25, 0))
icon("cancel", circle(16, 16, 11.5), fixed(path("M11.5 11.5 L20.5 20.5 M20.5 11.5 L11.5 20.5", 2.6), RED))
icon("close", "cross")
icon("cctv_camera", "camera_cctv")
icon("video", "camera_cctv")
icon("video_cam", "camcorder")
icon("central", "server", badge([fixed(circle(24, 24, 5.2, 1.8), BLUE), fixed(path("M18.8 24 H29.2 M24 18.8 C21.5 21.5 21.5 26.5 24 29.2 M24 18.8 C26.5 21.5 26.5 26.5 24 29.2", 1.4), BLUE)], 24, 24, 7))
icon("server", "server")
icon("tarn", rect(3, 10, 26, 12, 2), path("M7 16 H7.01 M11 16 H11.01", 2.8), fixed(path("M15 16 H15.01", 2.8), GREEN),
     path("M19 14 H25 M19 18 H25"), path("M6 22 V25 M26 22 V25"))
icon("circle_green", circle(16, 16, 10, 2, fill=GREEN), fixed(circle(16, 16, 10, 2), "#1e8449"))
icon("circle_red", circle(16, 16, 10, 2, fill=RED), fixed(circle(16, 16, 10, 2), "#a93242"))
icon("circle_yellow", circle(16, 16, 10, 2, fill=YELLOW), fixed(circle(16, 16, 10, 2), "#c48c00"))
icon("computer", rect(3, 6, 19, 14, 1.5), path("M9 26 H16 M12.5 20 V26"), rect(24, 6, 6, 20, 1, 1.8), path("M26 10 H28", 1.6))
icon("monitor", "monitor")
icon("config", gear())
icon("database", "cylinder")
icon("database_config", "cylinder", gear_badge)
icon("confirm", circle(16, 16, 11.5), fixed(path("M10.5 16.5 L14.5 20.5 L21.5 12", 2.6), GREEN))
icon("controller", "joystick")
icon("copy", "copy")
icon("cut", "scissors")
icon("paste", "clipboard")
icon("debug_go", path("M11 11 C11 8 13 6 16 6 C19 6 21 8 21 11 V19 C21 22 19 24 16 24 C13 24 11 22 11 19 Z"),
     path("M11 14 H6 M21 14 H26 M11 20 H7 M21 20 H25 M13 7 L10.5 4.5 M19 7 L21.5 4.5 M16 12 V24"), play_badge)
icon("default", "page", badge([fixed(path("M20 24 C20 21.5 22 20 24 20 C26 20 28 21.5 28 24 C28 26.5 26 28 24 28 M20 20 V24 H24", 1.8), BLUE)], 24, 24, 0))
icon("delete", "trash")
icon("demo", "monitor", fixed(path("M13.5 10 L20 14 L13.5 18 Z", 1.6, fill=GREEN), GREEN))
icon("disconnect", path("M4 28 L9 23 M28 4 L23 9"), path("M9 17 L15 23 L12.5 25.5 C11 27 8.5 27 7 25.5 L6.5 25 C5 23.5 5 21 6.5 19.5 Z"),
     path("M17 9 L23 15 L25.5 12.5 C27 11 27 8.5 25.5 7 L25 6.5 C23.5 5 21 5 19.5 6.5 Z"), fixed(path("M13 13 L15 15 M16 10 L17 12 M10 16 L12 17", 1.8), RED))
icon("serial", path("M4 10 H28 L25 22 H7 Z"), path("M10 14 H10.01 M14 14 H14.01 M18 14 H18.01 M22 14 H22.01 M12 18 H12.01 M16 18 H16.01 M20 18 H20.01", 2.6))
icon("network", "network")
icon("diskplayeravi", "film", fixed(path("M13.5 12 L19.5 16 L13.5 20 Z", 1.6, fill="#2980b9"), BLUE))
icon("diskplayerjpeg", "picture")
icon("dock", rect(4, 6, 24, 20, 2), path("M19 6 V26"), rect(19, 6, 9, 20, 2, 0, fill="#bdc3c7"), path("M19 6 V26"))
icon("door", "door")
for colour_name, colour in (("gray", MUTED), ("green", GREEN), ("red", RED), ("yellow", YELLOW)):
    icon(f"door_{colour_name}", path("M9 28 V5 H23 V28 Z", 2, fill=colour), path("M5 28 H27"),
         fixed(circle(19.5, 17, 1.4, 0, fill="ink"), INK))
    icon(f"key_{colour_name}", circle(10, 16, 5.5, 2, fill=colour), path("M15.5 16 H27 M23 16 V21 M27 16 V20"))
icon("entrance", path("M14 5 H25 V27 H14"), arrow(0, 14, 11, 16, 5))
icon("input_exit", path("M18 5 H7 V27 H18"), arrow(0, 14, 20, 16, 5))
icon("exit", path("M18 5 H7 V27 H18"), arrow(0, 14, 20, 16, 5))
icon("input_door", "door")
icon("down", arrow(270, 22))
icon("up", arrow(90, 22))
icon("left", arrow(180, 22))
icon("right", arrow(0, 22))
icon("down_left", arrow(225, 22))
icon("down_right", arrow(315, 22))
icon("up_left", arrow(135, 22))
icon("up_right", arrow(45, 22))
for name, angle in (("video_r", 0), ("video_ur", 45), ("video_u", 90), ("video_ul", 135),
                    ("video_l", 180), ("video_dl", 225), ("video_d", 270), ("video_dr", 315)):
    icon(name, ptz_arrow(angle))
icon("edit", "pencil")
icon("email", "envelope")
icon("message", "bubble", path("M10 12 H22 M10 16 H18"))
icon("emap", path("M4 8 L11 5 L21 8 L28 5 V24 L21 27 L11 24 L4 27 Z"), path("M11 5 V24 M21 8 V27"),
     fixed(path("M16 20 C13 16 12.5 14.5 12.5 13 C12.5 11 14 9.5 16 9.5 C18 9.5 19.5 11 19.5 13 C19.5 14.5 19 16 16 20 Z", 1.6, fill=RED), RED))
icon("empty", path("M6 6 H10 M14 6 H18 M22 6 H26 V10 M26 14 V18 M26 22 V26 H22 M18 26 H14 M10 26 H6 V22 M6 18 V14 M6 10 V6"))
icon("error", circle(16, 16, 12, 0, fill=RED), fixed(path("M11.5 11.5 L20.5 20.5 M20.5 11.5 L11.5 20.5", 2.8), WHITE))
icon("warning", fixed(path("M16 4 L29 27 H3 Z", 2, fill=YELLOW), "#b07d00"), fixed(path("M16 12 V19 M16 23 V23.01", 2.8), INK))
icon("info", circle(16, 16, 12, 0, fill=BLUE), fixed(path("M16 14.5 V23 M16 9.5 V9.51", 3), WHITE))
icon("help", circle(16, 16, 12), path("M12 12.5 C12 10 14 8.5 16 8.5 C18.5 8.5 20 10 20 12 C20 15 16 15.5 16 18.5 M16 23 V23.01", 2.6))
icon("export_avi", "film", badge([fixed(path("M20 24 H28 M25 20.5 L28.5 24 L25 27.5", 2.2), BLUE)], 24, 24, 6.5))
icon("extend", path("M5 11 V5 H11 M21 5 H27 V11 M27 21 V27 H21 M11 27 H5 V21"), path("M5 5 L12 12 M27 5 L20 12 M27 27 L20 20 M5 27 L12 20"))
icon("favorites", path(star_points(16, 16.5, 12, 5), 2, fill=YELLOW), fixed(path(star_points(16, 16.5, 12, 5), 2), "#b07d00"))
icon("star", "star")
icon("find", "magnifier")
icon("search", "magnifier")
icon("zoom", "magnifier")
icon("zoom_in", "magnifier", path("M10 13.5 H17 M13.5 10 V17"))
icon("zoom_out", "magnifier", path("M10 13.5 H17"))
icon("focus_far", path("M3 26 L11 13 L16 20 L20 15 L29 26 Z"), circle(23, 8, 3))
icon("focus_near", circle(16, 11, 2.5), path("M16 8.5 C14 5 18 5 16 8.5 M13.5 11 C10 9 10 13 13.5 11 M18.5 11 C22 9 22 13 18.5 11 M16 13.5 C14 17 18 17 16 13.5"),
     path("M16 14 V27 M16 22 C12 22 10 19 10 17 C13 17 16 19 16 22 M16 24 C20 24 22 21 22 19 C19 19 16 21 16 24"))
icon("folder", "folder")
icon("galvora", rect(3, 3, 26, 26, 6, 0, fill=INK),
     fixed(path("M22.5 11 C21 9 18.8 8 16 8 C11.6 8 8 11.6 8 16 C8 20.4 11.6 24 16 24 C20.4 24 24 20.4 24 16 H16.5", 2.8), WHITE))
icon("hdd", "hdd")
icon("input_hdd", "hdd")
icon("home_page", "house")
icon("html", "page", "code")
icon("script", "page", "code")
icon("script_go", "page", "code", play_badge)
icon("script_manager", "page", "code", gear_badge)
icon("script_save", "page", "code", down_badge)
icon("icon", "picture")
icon("input", path("M12 5 H25 V27 H12"), arrow(0, 16, 10, 16, 5))
icon("output", path("M20 5 H7 V27 H20"), arrow(0, 16, 20, 16, 5))
icon("input_battery", "battery")
icon("input_bell", "bell")
icon("input_car", "car")
icon("input_clock", "clock")
icon("time", "clock")
icon("input_data", "cylinder", badge([fixed(path("M19.5 24 H27.5 M24.5 20.5 L28 24 L24.5 27.5", 2.2), GREEN)], 24, 24, 6.5))
icon("input_fire", [fixed(s, RED) for s in G["flame"]])
icon("input_gauge", "gauge")
icon("input_landmark", "flag")
icon("input_man", "person")
icon("input_smoking", "cigarette")
icon("input_thermometer", "thermometer")
icon("input_thunder", [fixed(G["bolt"][0], YELLOW)], fixed(path("M18 3 L7 18 H15 L13 29 L25 13 H17 Z", 1.6), "#b07d00"))
icon("input_toxin", "flask", fixed(path("M8.5 22 L6 25 C5.5 26.5 6.5 28 8 28 H24 C25.5 28 26.5 26.5 26 25 L23.5 22 Z", 0, fill=GREEN), GREEN))
icon("input_user", "user")
icon("input_wireless", "wifi")
icon("iris_open", "aperture", circle(16, 16, 7), path("M16 9 L20 15 M23 16 L17 20 M16 23 L12 17 M9 16 L15 12", 1.6))
icon("iris_close", "aperture", circle(16, 16, 3), path("M16 13 L23 8 M19 16 L26 21 M16 19 L9 24 M13 16 L6 11", 1.6))
icon("item", "item_list")
icon("item_add", "item_list", plus_badge)
icon("key", "key")
icon("keyboard", "keyboard")
icon("layout", "grid")
icon("link", "chain")
icon("live", circle(16, 16, 4.5, 0, fill=RED), path("M10 10 C6.5 13.5 6.5 18.5 10 22 M22 10 C25.5 13.5 25.5 18.5 22 22 M6 6 C0.7 11.3 0.7 20.7 6 26 M26 6 C31.3 11.3 31.3 20.7 26 26"))
icon("locked", "lock_closed")
icon("unlocked", "lock_open")
icon("log", "page", "lines")
icon("lpr", "plate")
icon("menu", "menu")
icon("aspect_ratio", rect(3, 7, 26, 18, 2), path("M7 14 V11 H11 M25 18 V21 H21"))
icon("output_bulb", "bulb")
icon("output_check_box", "checkbox")
icon("output_fan", "fan", circle(16, 16, 12.5, 1.6))
icon("output_lock", "lock_closed")
icon("output_plug", "plug")
icon("panel_resize", arrow(0, 12, 22, 16, 4.5, 2.2), arrow(180, 12, 10, 16, 4.5, 2.2), arrow(90, 12, 16, 10, 4.5, 2.2), arrow(270, 12, 16, 22, 4.5, 2.2))
icon("panel_resize_down", path("M6 27 H26"), arrow(270, 16, 16, 14))
icon("panel_resize_up", path("M6 5 H26"), arrow(90, 16, 16, 18))
icon("panel_resize_left", path("M5 6 V26"), arrow(180, 16, 18, 16))
icon("panel_resize_right", path("M27 6 V26"), arrow(0, 16, 14, 16))
icon("password", rect(3, 9, 26, 14, 3), path("M9 13 V19 M6.4 14.5 L11.6 17.5 M6.4 17.5 L11.6 14.5 M16 13 V19 M13.4 14.5 L18.6 17.5 M13.4 17.5 L18.6 14.5 M23 13 V19 M20.4 14.5 L25.6 17.5 M20.4 17.5 L25.6 14.5", 1.6))
icon("placeholder_bitmap", rect(2, 4, 28, 24, 2, 2, fill="#eff0f1"), [fixed(s, MUTED) for s in G["camcorder"]])
icon("pin_up", "pin")
icon("play", "triangle_right")
icon("play_back", "triangle_left")
icon("play_x2", path("M4 7 L15 16 L4 25 Z", 2, fill="ink"), path("M16 7 L27 16 L16 25 Z", 2, fill="ink"))
icon("play_max", path("M3 7 L13 16 L3 25 Z", 2, fill="ink"), path("M14 7 L24 16 L14 25 Z", 2, fill="ink"), path("M28 7 V25", 3))
icon("step_back", path("M25 7 L12 16 L25 25 Z", 2, fill="ink"), path("M7 7 V25", 3))
icon("step_forward", path("M7 7 L20 16 L7 25 Z", 2, fill="ink"), path("M25 7 V25", 3))
icon("stop", "square")
icon("pos", "receipt")
icon("power_off", "power")
icon("power_off_light", [fixed(s, MUTED) for s in G["power"]])
# The PTZ preset buttons print the preset's number over these: the middle of
# "recall" and the lower half of "save" stay free for it.
icon("preset_recall", circle(16, 16, 12.5, 1.8), path("M16 2.5 V6 M16 26 V29.5 M2.5 16 H6 M26 16 H29.5", 1.8))
icon("preset_save", path("M7 4 H25 C26.5 4 28 5.5 28 7 V25 C28 26.5 26.5 28 25 28 H7 C5.5 28 4 26.5 4 25 V7 C4 5.5 5.5 4 7 4 Z", 1.8),
     fixed(path("M16 6.5 V14 M12.5 11 L16 14.5 L19.5 11", 2), BLUE))
icon("ptz", circle(16, 16, 3, 0, fill="ink"), path("M16 3 L12.5 7 H19.5 Z M16 29 L12.5 25 H19.5 Z M3 16 L7 12.5 V19.5 Z M29 16 L25 12.5 V19.5 Z", 1.4, fill="ink"),
     circle(16, 16, 7.5, 1.6))
icon("undo", "undo")
icon("redo", "redo")
icon("replace", path("M6 11 H24 M20 7 L24 11 L20 15"), path("M26 21 H8 M12 17 L8 21 L12 25"))
icon("reports", "bars")
icon("return", path("M26 6 V16 C26 18 24.5 19 23 19 H7"), path("M12 14 L7 19 L12 24"))
icon("run", circle(16, 16, 12), fixed(path("M13 10 L22 16 L13 22 Z", 2, fill=GREEN), GREEN))
icon("save", "disk")
icon("select_all", path("M5 5 H8 M12 5 H15 M19 5 H22 M26 5 V8 M26 12 V15 M26 19 V22 M26 26 H23 M19 26 H16 M12 26 H9 M5 26 V23 M5 19 V16 M5 12 V9", 2),
     path("M10 10 H21 V21 H10 Z", 2, fill="#bdc3c7"))
icon("snapshot", "photo")
for name, angle in (("speed_slow", 150), ("speed_normal", 90), ("speed_fast", 30)):
    a = math.radians(angle)
    icon(name, path("M5 23 C4 14 10 7 16 7 C22 7 28 14 27 23 Z"),
         path(f"M16 20 L{16 + 9 * math.cos(a):.2f} {20 - 9 * math.sin(a):.2f}", 2.4), circle(16, 20, 1.8, 0, fill="ink"))
icon("tab", "tab")
icon("text", "text_t")
icon("toolbar", "window", path("M8 15 H11 M14 15 H17 M20 15 H23", 2.6))
icon("toolbox", "toolbox")
icon("user", "user")
icon("user_group", circle(11.5, 11, 4), path("M3.5 25 C4 19.5 7 17.5 11.5 17.5 C16 17.5 19 19.5 19.5 25 Z"),
     circle(21.5, 9.5, 3.5), path("M17 16.5 C18.3 15.8 19.8 15.5 21.5 15.5 C25.5 15.5 28 17.5 28.5 23 H21"))
icon("vca", "eye", path("M3 4 V8 M3 4 H7 M29 4 V8 M29 4 H25 M3 28 V24 M3 28 H7 M29 28 V24 M29 28 H25", 1.8))
icon("view", "eye")
icon("web", "globe")
icon("window_top", rect(4, 12, 24, 16, 2), path("M4 17 H28"), arrow(90, 8, 16, 6, 3.5, 2))
icon("windows", rect(3, 4, 18, 14, 1.5), rect(11, 13, 18, 14, 1.5, 2, fill="#ffffff"), path("M11 17.5 H29"))
icon("wizard", "wand")
icon("kiv", rect(2, 2, 28, 28, 6, 0, fill=INK),
     fixed(path("M7.5 10 V22 M7.5 16.5 L13 10 M9.5 14 L13 22 M16 10 V22 M19 10 L22 22 L25 10", 2.2), WHITE))
I["kiv_logo"] = I["kiv"]

# State variants the resource set carries.
for base in ("aspect_ratio", "audio", "audio_megaphone", "input", "input_data", "input_door", "output",
             "output_check_box", "output_lock", "pin_up", "play", "play_back", "play_max", "play_x2",
             "step_back", "step_forward", "stop"):
    I["on_" + base] = ("on", I[base])
for base in ("aspect_ratio", "audio", "audio_megaphone", "input", "input_data", "input_door", "output",
             "output_check_box", "output_lock", "pin_up"):
    I["off_" + base] = ("off", I[base])
# A switched-on check box shows its tick; a switched-off lock is open; muted audio is struck through.
I["on_output_check_box"] = ("on", I["output_check_box"] + [path("M9.5 16.5 L14 21 L22.5 11.5", 2.6)])
I["off_output_lock"] = ("off", I["unlocked"])
I["off_audio"] = ("off", G["speaker"] + [path("M20.5 12 L27 20 M27 12 L20.5 20")])
I["off_audio_megaphone"] = ("off", G["megaphone"] + [path("M4 4 L28 28")])
I["off_input"] = ("off", I["input"])

# ------------------------------------------------------------------ branding


def svg(body, w=32, h=32, vw=None, vh=None):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {vw or w} {vh or h}">{body}</svg>\n')


def letters_kiv(x, y, h, colour, w=None):
    """The product name drawn as strokes (no font needed): K, I, V of height h from (x, y)."""
    s = h / 12.0
    w = w or 2.2 * s
    d = (f"M{x} {y} V{y + h} M{x} {y + 6.5 * s} L{x + 5.5 * s} {y} M{x + 2 * s} {y + 4 * s} L{x + 5.5 * s} {y + h} "
         f"M{x + 8.5 * s} {y} V{y + h} "
         f"M{x + 11.5 * s} {y} L{x + 14.5 * s} {y + h} L{x + 17.5 * s} {y}")
    return f'<path d="{d}" {st(colour, w)}/>'


def lens(cx, cy, r, colour, accent):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{colour}" stroke-width="{r * 0.28:.2f}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.42:.2f}" fill="{accent}"/>'
            f'<circle cx="{cx - r * 0.15:.2f}" cy="{cy - r * 0.15:.2f}" r="{r * 0.13:.2f}" fill="#ffffff"/>')


def header_logo(w=208, h=52):
    # The header's dealer logo: lens mark and the product's name on a dark plate, so that it
    # reads on the dark main-view header and on the light connection screen alike.
    body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="8" fill="#232629"/>'
            + lens(26, 26, 16, "#f0f0f0", "#3daee9")
            + letters_kiv(54, 12, 28, "#f0f0f0", 4.4)
            + '<path d="M104 14 V38" stroke="#7f8c8d" stroke-width="1.5"/>'
            + '<text x="114" y="24" font-family="DejaVu Sans, sans-serif" font-size="11" fill="#d0d4d8" letter-spacing="1">VIDEO</text>'
            + '<text x="114" y="38" font-family="DejaVu Sans, sans-serif" font-size="11" fill="#d0d4d8" letter-spacing="1">VIEWER</text>')
    return svg(body, w, h)


def emblem(w, h, name="KIV"):
    # Product emblem on its own tile: works on light and dark backgrounds.
    r = min(w, h)
    body = f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r * 0.18:.1f}" fill="#232629"/>'
    if name == "KIV":
        lh = h * 0.46
        lw = lh / 12 * 17.5
        body += lens(h * 0.5, h * 0.5, h * 0.3, "#f0f0f0", "#3daee9") if w >= 1.6 * h else ""
        x = (w - lw) / 2 + (h * 0.4 if w >= 1.6 * h else 0)
        body += letters_kiv(round(x, 1), round((h - lh) / 2, 1), round(lh, 1), "#ffffff", max(2.0, lh / 6))
    else:
        body += lens(w / 2, h / 2, r * 0.3, "#f0f0f0", "#27ae60")
    return svg(body, w, h)


def camera_bitmap(dark):
    ink = "#c8ccd0" if dark else "#4d5358"
    body = (f'<g transform="translate(18 8) scale(2)">'
            + "".join(s(ink) for s in G["camcorder"])
            + f'<path d="M4 27 L26 5" {st(ink, 2)}/></g>')
    return svg(body, 100, 80)


def splash(server):
    body = ('<rect width="120" height="60" fill="#232629"/>'
            + lens(30, 30, 16, "#f0f0f0", "#27ae60" if server else "#3daee9"))
    if server:
        body += ('<text x="54" y="37" font-family="DejaVu Sans, sans-serif" font-weight="bold" font-size="18" '
                 'fill="#ffffff">GLV</text>')
    else:
        body += letters_kiv(56, 20, 20, "#ffffff", 3.2)
    return svg(body, 120, 60)


BRANDING = {
    "logo_header": (header_logo, (208, 52)),
    "logo": (lambda: emblem(128, 64), (128, 64)),
    "app_icon_client_large": (lambda: emblem(48, 48), (48, 48)),
    "app_icon_server_large": (lambda: emblem(48, 48, "GLV"), (48, 48)),
    "dealer_bitmap": (lambda: emblem(48, 48), (48, 48)),
    "splash_screen_client": (lambda: splash(False), (120, 60)),
    "splash_screen_server": (lambda: splash(True), (120, 60)),
    "camera_bitmap_client_light": (lambda: camera_bitmap(False), (100, 80)),
    "camera_bitmap_client_dark": (lambda: camera_bitmap(True), (100, 80)),
    "camera_bitmap_server_light": (lambda: camera_bitmap(False), (100, 80)),
    "camera_bitmap_server_dark": (lambda: camera_bitmap(True), (100, 80)),
}

# ------------------------------------------------------------------ output


def icon_svg(entry):
    if isinstance(entry, tuple):
        kind, shapes = entry
        if kind == "on":
            return svg("".join(state_tile(shapes, WHITE)))
        return svg("".join(s(MUTED) for s in shapes))
    return svg("".join(s(INK) for s in entry))


def render(svg_file, png_file, w, h):
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-o", png_file, svg_file], check=True)


def main():
    os.makedirs(SVG_DIR, exist_ok=True)
    wanted = sorted(f[:-4] for f in os.listdir(ICONS) if f.endswith(".png"))
    missing = [n for n in wanted if n not in I]
    if missing:
        sys.exit("no drawing for: " + " ".join(missing))
    for name in wanted:
        svg_file = os.path.join(SVG_DIR, name + ".svg")
        with open(svg_file, "w") as f:
            f.write(icon_svg(I[name]))
        render(svg_file, os.path.join(ICONS, name + ".png"), 32, 32)
    os.makedirs(os.path.join(SVG_DIR, "dealer"), exist_ok=True)
    for name, (make, (w, h)) in BRANDING.items():
        svg_file = os.path.join(SVG_DIR, "dealer", name + ".svg")
        with open(svg_file, "w") as f:
            f.write(make())
        render(svg_file, os.path.join(ICONS, "dealer", name + ".png"), w, h)
    print(f"{len(wanted)} icons, {len(BRANDING)} branding pictures")


if __name__ == "__main__":
    main()

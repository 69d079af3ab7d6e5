#!/usr/bin/env python3
"""Writes ColourTables.c: the RGB grid of the colour conversion, the gray
gamma curves, the toner-save curves and the control points of the balance and
tone-control curves.

The curves are monotone cubic interpolations through the points they were
tuned at, so each passes exactly through its points. The RGB grid maps the
scanner's RGB to what the printer can render: white stays white, the darkest
sixteenth of each channel plugs to the printer's black, and in between each
channel is linear in its own input, with the black lifted where all three
channels are dark. Run it from this directory; the output is deterministic.
"""

GRID_POINTS = 17
GRID_STEP = 16
# The darkest black the printer renders, as RGB.
PRINTER_BLACK = (35, 29, 25)

GAMMA_INPUTS = [0, 32, 64, 96, 128, 160, 192, 224, 255]
# Gray gamma curve 3 lifts the mid-tones, curve 4 is S-shaped.
MIDTONE_LIFT = [0, 64, 106, 136, 166, 190, 215, 238, 255]
S_SHAPE = [0, 2, 58, 100, 152, 192, 225, 246, 255]

SAVE_INPUTS = [0, 64, 128, 192, 255]
TONER_SAVE = {
    "TONERSAVELIGHT": [39, 100, 156, 205, 255],
    "TONERSAVELIGHTER": [57, 129, 187, 220, 255],
    "TONERSAVELIGHTEST": [93, 158, 211, 232, 255],
    "GRAYSAVELIGHT": [68, 129, 175, 217, 255],
    "GRAYSAVELIGHTER": [90, 161, 198, 229, 255],
    "GRAYSAVELIGHTEST": [140, 206, 227, 243, 255],
}


def monotone_curve(xs, ys):
    """256 bytes through the points (xs, ys), monotone between them."""
    n = len(xs)
    slopes = [(ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) for i in range(n - 1)]
    tangents = [slopes[0]] + [0.0] * (n - 2) + [slopes[-1]]
    for i in range(1, n - 1):
        if slopes[i - 1] * slopes[i] <= 0:
            tangents[i] = 0.0
        else:
            # Harmonic mean keeps the curve from overshooting a point.
            tangents[i] = 2 / (1 / slopes[i - 1] + 1 / slopes[i])
    curve = []
    for x in range(256):
        i = max(k for k in range(n - 1) if xs[k] <= x) if x < xs[-1] else n - 2
        h = xs[i + 1] - xs[i]
        t = (x - xs[i]) / h
        h00 = 2 * t ** 3 - 3 * t ** 2 + 1
        h10 = t ** 3 - 2 * t ** 2 + t
        h01 = -2 * t ** 3 + 3 * t ** 2
        h11 = t ** 3 - t ** 2
        y = h00 * ys[i] + h10 * h * tangents[i] + h01 * ys[i + 1] + h11 * h * tangents[i + 1]
        curve.append(min(255, max(0, int(y + 0.5))))
    for x, y in zip(xs, ys):
        assert curve[x] == y, (x, y, curve[x])
    return curve


def rgb_grid():
    """17 x 17 x 17 triples, R slowest; index i stands for the input 255 - 16 i."""
    def level(i):
        value = 255 - GRID_STEP * i
        return min(1.0, max(0.0, (value - 15) / 240.0))

    triples = []
    for r in range(GRID_POINTS):
        for g in range(GRID_POINTS):
            for b in range(GRID_POINTS):
                t = (level(r), level(g), level(b))
                dark = (1 - t[0]) * (1 - t[1]) * (1 - t[2])
                triples.append(tuple(int(255 * t[c] + PRINTER_BLACK[c] * dark + 0.5) for c in range(3)))
    assert triples[0] == (255, 255, 255)
    assert triples[-1] == PRINTER_BLACK
    assert triples[16 * GRID_POINTS * GRID_POINTS] == (0, 255, 255)
    return triples


def control_points(zones):
    """4 identical blocks of 3 zones of 7 points: 84 x values, then 84 y values."""
    xs, ys = [], []
    for _ in range(4):
        for x, step in zones:
            for index in range(7):
                xs.append(x)
                ys.append(x + step * (index - 3))
    return xs + ys


def rows(values, per_row):
    return ["    " + ", ".join("%d" % v for v in values[i:i + per_row]) + ","
            for i in range(0, len(values), per_row)]


def emit(f, declaration, values, per_row=16):
    f.write("QNZEL4QCL_EXPORT const unsigned char %s = {\n" % declaration)
    f.write("\n".join(rows(values, per_row)) + "\n};\n\n")


def main():
    with open("ColourTables.c", "w") as f:
        f.write("/* Built-in tables of the colour conversion and the tone curves.\n"
                " * Written by make_colour_tables.py; edit that. */\n\n")
        f.write("#include \"ColourStages.h\"\n\n")
        f.write("// clang-format off\n\n")

        f.write("/* The RGB grid: 17 x 17 x 17 RGB triples, R slowest and B fastest; index i\n"
                " * of an axis stands for the input 255 - 16 i. */\n")
        grid = [v for triple in rgb_grid() for v in triple]
        emit(f, "Nature3DTable[QNZEL_GRID_BYTES]", grid, 3 * GRID_POINTS)
        f.write("/* The vivid and text tables are the natural one. */\n")
        for name in ("Vivid3DTable", "Text3DTable"):
            f.write("QNZEL4QCL_EXPORT extern const unsigned char %s[QNZEL_GRID_BYTES]\n"
                    "    __attribute__((alias(\"Nature3DTable\")));\n" % name)
        f.write("\n")

        identity = list(range(256))
        gamma = identity * 3 + monotone_curve(GAMMA_INPUTS, MIDTONE_LIFT) \
            + monotone_curve(GAMMA_INPUTS, S_SHAPE)
        f.write("/* Gray gamma curves: 0 to 2 the identity, 3 lifts the mid-tones, 4 is S-shaped. */\n")
        f.write("QNZEL4QCL_EXPORT const unsigned char SWGamma[5][256] = {\n")
        for k in range(5):
            f.write("    {\n" + "\n".join("    " + line for line in rows(gamma[256 * k:256 * (k + 1)], 16))
                    + "\n    },\n")
        f.write("};\n\n")

        f.write("/* Toner curves: the identity, and three levels of toner save for colour\n"
                " * and for gray. */\n")
        emit(f, "TONERGRAY[256]", identity)
        for name, points in TONER_SAVE.items():
            emit(f, "%s[256]" % name, monotone_curve(SAVE_INPUTS, points))

        f.write("/* Control points: entry 21 block + 7 zone + index holds x, 84 entries on\n"
                " * its y; index 3 is the neutral point. */\n")
        emit(f, "BalanceValue[168]", control_points([(64, 8), (128, 8), (192, 8)]), 21)
        emit(f, "ControlValue[168]", control_points([(24, 4), (64, 8), (128, 8)]), 21)
        f.write("// clang-format on\n")


if __name__ == "__main__":
    main()

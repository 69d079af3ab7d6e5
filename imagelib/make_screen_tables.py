#!/usr/bin/env python3
"""Writes ScreenTables.c: the bit masks, the toner-save curve and the mono
threshold matrices of the halftone stages.

Each matrix tiles one clustered-dot cell (8 x 8 pixels for the 600 screens,
15 x 15 for the 1200 screens) and varies each repetition of the cell a
little, so that neighbouring cells do not switch on in lock-step. The first
row of each cell is fixed (those are the values the screens were tuned with);
the other rows grow a round dot from the cell's centre. Run it from this
directory; the output is deterministic.
"""

import math

# First rows of the matrices as the screens were tuned.
GRADATION_600_ROW = [8, 30, 144, 224, 237, 193, 65, 14, 10, 32, 146, 227]
FINENESS_600_ROW = [4, 16, 110, 214, 233, 171, 41, 7]
GRADATION_1200_ROW = [1, 5, 74, 102, 122, 153, 209, 247, 239, 194, 144, 117, 97, 65, 1]
FINENESS_1200_ROW = [1, 3, 36, 56, 71, 109, 193, 244, 234, 172, 95]


def base_cell(period, first_row, low, high):
    """A clustered-dot cell: thresholds ordered by distance from the centre."""
    centre = (period - 1) / 2.0
    spots = []
    for r in range(1, period):
        for c in range(period):
            # A round spot function, with a slight tilt so no two pixels tie.
            d = math.hypot(r - centre, c - centre) + 0.001 * (r * period + c)
            spots.append((d, r, c))
    spots.sort()
    cell = [[0] * period for _ in range(period)]
    count = len(spots)
    for rank, (_, r, c) in enumerate(spots):
        cell[r][c] = low + (high - low) * rank // max(count - 1, 1)
    known = list(first_row[:period])
    # A short tuned row is completed by mirroring its start.
    cell[0] = [known[c] if c < len(known) else known[period - 1 - c] for c in range(period)]
    return cell


def matrix(size, period, first_row, low, high):
    cell = base_cell(period, first_row, low, high)
    cells = size // period
    out = [[0] * size for _ in range(size)]
    for r in range(size):
        for c in range(size):
            cr, cc = r // period, c // period
            # Small per-cell offset in -3..3, none in the first cell.
            offset = 0 if cr == 0 and cc == 0 else ((cr * cells + cc) * 5) % 7 - 3
            out[r][c] = min(high, max(low, cell[r % period][c % period] + offset))
    # The first row is kept exactly as tuned, across cells too.
    for c, v in enumerate(first_row):
        out[0][c] = v
    return out


def emit(name, size, values, f):
    f.write("QNZEL4QCL_EXPORT const unsigned char %s[%d * %d] = {\n" % (name, size, size))
    for row in values:
        f.write("    " + ", ".join("%d" % v for v in row) + ",\n")
    f.write("};\n\n")


def main():
    tables = [
        ("GradationScreenMono600", 32, 8, GRADATION_600_ROW, 1, 252),
        ("FinenessScreenMono600", 32, 8, FINENESS_600_ROW, 1, 255),
        ("GradationScreenMono1200", 45, 15, GRADATION_1200_ROW, 1, 255),
        ("FinenessScreenMono1200", 45, 15, FINENESS_1200_ROW, 1, 255),
    ]
    with open("ScreenTables.c", "w") as f:
        f.write("/* Bit masks, toner-save curve and mono threshold matrices (row-major)\n"
                " * of the halftone stages. Written by make_screen_tables.py; edit that. */\n\n")
        f.write("#include \"qnzel4qcl_internal.h\"\n\n")
        f.write("/* Bit x of a line is the most significant bit first. */\n")
        f.write("QNZEL4QCL_EXPORT const unsigned char HALFTONEBITMASK[16] = { "
                "128, 64, 32, 16, 8, 4, 2, 1, 1, 2, 4, 8, 16, 32, 64, 128 };\n\n")
        f.write("/* Toner save keeps 70 per cent of each level, rounded. */\n")
        f.write("QNZEL4QCL_EXPORT const unsigned char TONERSAVECURVE[256] = {\n")
        curve = [(7 * i + 5) // 10 for i in range(256)]
        for start in range(0, 256, 16):
            f.write("    " + ", ".join("%d" % v for v in curve[start:start + 16]) + ",\n")
        f.write("};\n\n")
        for name, size, period, row, low, high in tables:
            emit(name, size, matrix(size, period, row, low, high), f)
        f.write("/* One record per colorant slot, the fourth for black: width, height, shift. */\n")
        for name, size in (("GradationScreenInfoMono600", 32), ("FinenessScreenInfoMono600", 32),
                           ("GradationScreenInfoMono1200", 45), ("FinenessScreenInfoMono1200", 45)):
            record = "{ %d, %d, 0 }" % (size, size)
            f.write("QNZEL4QCL_EXPORT const ScreenInfo %s[4] = { %s };\n" % (name, ", ".join([record] * 4)))


if __name__ == "__main__":
    main()

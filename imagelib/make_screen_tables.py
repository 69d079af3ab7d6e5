#!/usr/bin/env python3
"""Writes ScreenTables.c: the bit masks, the toner-save curve and the mono
threshold matrices of the halftone stages.

Each matrix is a line screen at 45 degrees with a period of 8 pixels (the 600
screens) or 15 pixels (the 1200 screens). Its first row is the profile the
screen was tuned with: across one period the thresholds rise from the line's
core, at the period's edge, to its middle. Every later row is that profile
moved one pixel to the left, so the rows continue the first one: each row and
each column of a period holds the same thresholds, a flat grey screens to the
same coverage in every row and every column, and the matrix tiles without a
seam either way. So that the levels between the tuned steps are reachable,
the rows share out each step: a row's threshold for a step lies between the
midpoints to the tuned neighbours, the rows taking their places in a
dispersed order (the first row keeps the tuned values). Each cell of a matrix
then moves by a small offset of its own, so that neighbouring cells do not
switch on in lock-step. Run it from this directory; the output is
deterministic.
"""

import math

# First rows of the matrices as the screens were tuned (where a row is given
# past one period, the second cell's values are the tuned ones too).
GRADATION_600_ROW = [8, 30, 144, 224, 237, 193, 65, 14, 10, 32, 146, 227]
FINENESS_600_ROW = [4, 16, 110, 214, 233, 171, 41, 7]
GRADATION_1200_ROW = [1, 5, 74, 102, 122, 153, 209, 247, 239, 194, 144, 117, 97, 65, 1]
FINENESS_1200_ROW = [1, 3, 36, 56, 71, 109, 193, 244, 234, 172, 95]
# The tuned fineness row stops four pixels short of its period. The profile
# grows alternately from the two edges (1, 3 on the left, then 36, 56, 71 left
# and 95 right, ...); its right edge continues that, each value between the
# left neighbours at the same distance from the core.
FINENESS_1200_TAIL = [63, 46, 20, 2]

# Rows take their place within each step in this multiplicative order (0 first).
ROW_ORDER_FACTOR = {8: 3, 15: 4}

# Largest cell offset; the tuned values past the first cell may differ from
# the generated ones by no more than that.
CELL_OFFSET = 3


def rounded(value):
    return int(math.floor(value + 0.5))


def base_cell(profile, low, high):
    """One period: row r is the profile moved r pixels to the left, with its
    thresholds spread within their tuned steps."""
    period = len(profile)
    factor = ROW_ORDER_FACTOR[period]
    assert math.gcd(factor, period) == 1
    # Steps of the profile, lowest first; ties go by column.
    columns = sorted(range(period), key=lambda c: (profile[c], c))
    step_of = {c: j for j, c in enumerate(columns)}
    tuned = [profile[c] for c in columns]
    lows = [low] + [(tuned[j - 1] + tuned[j]) / 2 for j in range(1, period)]
    highs = [(tuned[j] + tuned[j + 1]) / 2 for j in range(period - 1)] + [high]
    cell = [[0] * period for _ in range(period)]
    for r in range(period):
        place = (r * factor) % period  # 0 for the first row only
        for c in range(period):
            j = step_of[(c + r) % period]
            if place == 0:
                value = tuned[j]
            else:
                value = lows[j] + (highs[j] - lows[j]) * (place - 1) / (period - 2)
            cell[r][c] = rounded(value)
    return cell


def matrix(size, first_row, period, low, high):
    cell = base_cell(first_row[:period], low, high)
    cells = size // period
    assert cells * period == size
    out = [[0] * size for _ in range(size)]
    for r in range(size):
        for c in range(size):
            cr, cc = r // period, c // period
            # Small per-cell offset in -3..3, none in the first cell.
            offset = 0 if cr == 0 and cc == 0 else ((cr * cells + cc) * 5) % 7 - CELL_OFFSET
            out[r][c] = min(high, max(low, cell[r % period][c % period] + offset))
    # Tuned values given past the first cell win; they are within a cell
    # offset of what the rows make there.
    for c, v in enumerate(first_row):
        assert abs(out[0][c] - v) <= CELL_OFFSET, (c, out[0][c], v)
        out[0][c] = v
    assert min(map(min, out)) == low and max(map(max, out)) == high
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
        ("FinenessScreenMono1200", 45, 15, FINENESS_1200_ROW + FINENESS_1200_TAIL, 1, 255),
    ]
    with open("ScreenTables.c", "w") as f:
        f.write("/* Bit masks, toner-save curve and mono threshold matrices (row-major)\n"
                " * of the halftone stages. Written by make_screen_tables.py; edit that. */\n\n")
        f.write("/* clang-format off */\n\n")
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
            emit(name, size, matrix(size, row, period, low, high), f)
        f.write("/* One record per colorant slot, the fourth for black: width, height, shift. */\n")
        for name, size in (("GradationScreenInfoMono600", 32), ("FinenessScreenInfoMono600", 32),
                           ("GradationScreenInfoMono1200", 45), ("FinenessScreenInfoMono1200", 45)):
            record = "{ %d, %d, 0 }" % (size, size)
            f.write("QNZEL4QCL_EXPORT const ScreenInfo %s[4] = { %s };\n" % (name, ", ".join([record] * 4)))
        f.write("\n/* clang-format on */\n")


if __name__ == "__main__":
    main()

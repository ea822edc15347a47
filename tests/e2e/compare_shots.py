#!/usr/bin/env python3
"""compare_shots.py REFERENCE SHOT --depth N [--picture X,Y,W,H]... [--ignore X,Y,W,H]...
                   [--expect X,Y,RRGGBB]...

Compares a window as a display of N bits per pixel shows it (SHOT) with the
same window on a 24-bit display (REFERENCE), pixel by pixel; both are
pictures ImageMagick reads (converted to PPM by `convert`).

- 24: every pixel the same.
- 16: every pixel the same in the display's 5, 6 and 5 bits of red, green
  and blue: the captions' pixels where the 24-bit display has them.
- 8: every pixel outside the pictures the same (the window's colours, the
  captions' pixels); inside each picture (--picture) at most 236 colours,
  close to the 24-bit picture, and not one flat colour.

--ignore leaves a rectangle out (a focus mark that one run shows);
--expect checks one pixel of SHOT. Prints what it found; exit code 0 when
all holds, 1 otherwise, 2 on wrong usage.
"""
import subprocess
import sys


def read(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maximum, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


def rect(text):
    x, y, w, h = (int(v) for v in text.split(","))
    return x, y, w, h


def inside(r, x, y):
    return r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]


def main(argv):
    if len(argv) < 4 or argv[2] != "--depth":
        print(__doc__, file=sys.stderr)
        return 2
    reference, shot, depth = argv[0], argv[1], int(argv[3])
    pictures, ignored, expected = [], [], []
    rest = argv[4:]
    while rest:
        if len(rest) < 2:
            print(__doc__, file=sys.stderr)
            return 2
        option, value = rest[0], rest[1]
        rest = rest[2:]
        if option == "--picture":
            pictures.append(rect(value))
        elif option == "--ignore":
            ignored.append(rect(value))
        elif option == "--expect":
            x, y, colour = value.split(",")
            expected.append((int(x), int(y), colour.lower()))
        else:
            print(__doc__, file=sys.stderr)
            return 2

    rw, rh, ref = read(reference)
    sw, sh, got = read(shot)
    ok = True
    if (rw, rh) != (sw, sh):
        print(f"size {sw} x {sh}, the 24-bit window is {rw} x {rh}")
        return 1

    masks = {24: (0xFF, 0xFF, 0xFF), 16: (0xF8, 0xFC, 0xF8), 8: (0xFF, 0xFF, 0xFF)}[depth]
    differing, ink, ink_same = [], 0, 0
    picture_colours = [set() for _ in pictures]
    picture_error = [0 for _ in pictures]
    for y in range(rh):
        for x in range(rw):
            if any(inside(r, x, y) for r in ignored):
                continue
            i = (y * rw + x) * 3
            a, b = ref[i:i + 3], got[i:i + 3]
            held = [n for n, r in enumerate(pictures) if inside(r, x, y)]
            if held:
                n = held[0]
                picture_colours[n].add(bytes(b))
                picture_error[n] += sum(abs(a[c] - b[c]) for c in range(3))
                continue
            same = all((a[c] & masks[c]) == (b[c] & masks[c]) for c in range(3))
            dark = (a[0] * 11 + a[1] * 16 + a[2] * 5) // 32 < 96
            if dark:
                ink += 1
                ink_same += same
            if not same:
                differing.append((x, y, a.hex(), b.hex()))
    if differing:
        ok = False
        print(f"{len(differing)} pixels differ from the 24-bit window, e.g. "
              + "; ".join(f"{x},{y}: {b} for {a}" for x, y, a, b in differing[:6]))
    else:
        print(f"every pixel outside the pictures as in the reference ({rw} x {rh}), "
              f"the {ink} dark pixels of text and edges included")
    for n, r in enumerate(pictures):
        count = len(picture_colours[n])
        mean = picture_error[n] / (r[2] * r[3] * 3)
        if depth == 8:
            good = 8 <= count <= 236 and mean <= 8
        else:
            good = mean <= 4
        ok = ok and good
        print(f"picture at {r[0]},{r[1]} ({r[2]} x {r[3]}): {count} colours, "
              f"mean difference {mean:.2f} per channel from the 24-bit picture: {'ok' if good else 'WRONG'}")
    for x, y, colour in expected:
        i = (y * sw + x) * 3
        have = got[i:i + 3].hex()
        if have != colour:
            ok = False
            print(f"pixel {x},{y} is #{have}, expected #{colour}")
        else:
            print(f"pixel {x},{y} is #{colour}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

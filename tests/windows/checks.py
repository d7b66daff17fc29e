#!/usr/bin/env python3
"""Checks on what the Windows build showed and played under Wine.

  checks.py pictures SHOT.ppm PICTURE_A.ppm PICTURE_B.ppm
      The screenshot shows picture A cut into rows: nearly every screen row of
      the picture column is a row of picture A (caption pixels aside; black
      for strips cut below a picture shorter than 600 rows), the rest rows of
      B, with nothing but the caption beside the pictures.
  checks.py reference SHOT.ppm REFERENCE.ppm...
      Some reference frame equals the screenshot outside the caption's rows.
  checks.py pitch RECORDING.wav HERTZ
      The recording holds a steady tone of HERTZ (within 2 %) from its first
      sound to its end, with no gap longer than a quarter of a second.

Images are binary PPM files (ImageMagick writes them), sounds 16-bit WAV.
"""

import os
import sys
import wave

# The pitch is measured as every test of a tone measures it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tone_pitch  # noqa: E402

PICTURE_COLUMN = 300  # where the pictures' strips are drawn
ROW_LIMIT = 599  # rows 0 to 598 hold strips
STRIPS = 600  # strips cut from each picture; past its height they are black
BEYOND = -1  # the row index of a strip cut below the picture


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"{path}: not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]
        if len(self.pixels) < 3 * self.width * self.height:
            raise ValueError(f"{path}: truncated")

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        start = 3 * (y * self.width + x0)
        return self.pixels[start:start + 3 * (x1 - x0)]


def is_caption_pixel(r, g, b):
    # The caption is white text: white, or grey at its anti-aliased edges.
    return r == g == b and r > 0


def rows_match(screen, source, tolerance=8, allowed=0.02):
    """Screen row equals source row but for caption pixels and a little
    decoding noise on at most `allowed` of the pixels."""
    if screen == source:
        return True
    bad = 0
    limit = allowed * len(screen) / 3
    for i in range(0, len(screen), 3):
        r, g, b = screen[i], screen[i + 1], screen[i + 2]
        if is_caption_pixel(r, g, b):
            continue
        if (abs(r - source[i]) > tolerance or abs(g - source[i + 1]) > tolerance
                or abs(b - source[i + 2]) > tolerance):
            bad += 1
            if bad > limit:
                return False
    return True


def brightness(row):
    return sum(row) / max(1, len(row))


def index_rows(picture, width):
    exact = {}
    by_brightness = []
    for y in range(picture.height):
        row = picture.row(y, 0, width)
        exact.setdefault(row, y)
        by_brightness.append((brightness(row), y, row))
    if picture.height < STRIPS:
        black = bytes(3 * width)
        exact.setdefault(black, BEYOND)
        by_brightness.append((0, BEYOND, black))
    by_brightness.sort()
    return exact, by_brightness


def find_row(screen_row, index):
    exact, by_brightness = index
    if screen_row in exact:
        return exact[screen_row]
    level = brightness(screen_row)
    for value, y, row in by_brightness:
        # Caption pixels make a row brighter, never darker.
        if level - 40 <= value <= level + 8 and rows_match(screen_row, row):
            return y
    return None


def check_pictures(shot_path, a_path, b_path):
    shot, a, b = Image(shot_path), Image(a_path), Image(b_path)
    width = min(a.width, shot.width - PICTURE_COLUMN)
    index_a = index_rows(a, width)
    index_b = index_rows(b, min(b.width, width))
    from_a, from_b, unmatched = [], 0, []
    for y in range(ROW_LIMIT):
        row = shot.row(y, PICTURE_COLUMN, PICTURE_COLUMN + width)
        found = find_row(row, index_a)
        if found is not None:
            from_a.append(found)
            continue
        if find_row(row[:3 * min(b.width, width)], index_b) is not None:
            from_b += 1
            continue
        unmatched.append(y)
    problems = []
    if len(from_a) < 0.95 * ROW_LIMIT:
        problems.append(f"only {len(from_a)} of {ROW_LIMIT} rows are rows of picture A "
                        f"({from_b} of B, unmatched rows start {unmatched[:10]})")
    # Strips cut below a short picture are black, but while the rows are still
    # closing up most rows are black gaps.
    shown = [y for y in from_a if y != BEYOND]
    if len(shown) < 0.4 * ROW_LIMIT:
        problems.append(f"only {len(shown)} rows show picture A, the rest are black")
    stray = 0
    for y in range(shot.height):
        row = shot.row(y, 0, PICTURE_COLUMN)
        for i in range(0, len(row), 3):
            if row[i] or row[i + 1] or row[i + 2]:
                if not is_caption_pixel(row[i], row[i + 1], row[i + 2]):
                    stray += 1
    if stray:
        problems.append(f"{stray} coloured pixels left of the pictures")
    for problem in problems:
        print("pictures:", problem)
    if not problems:
        print(f"pictures: {len(from_a)} rows of A ({len(shown)} showing it, "
              f"{len(set(shown))} different ones), {from_b} of B")
    return not problems


CAPTION_HEIGHT_LIMIT = 40  # rows; a caption is one line of text


def caption_rows(image):
    """The rows holding caption text left of the pictures; none when that
    many rows are lit that it is no caption (a white flash)."""
    rows = set()
    for y in range(image.height):
        if any(image.row(y, 0, PICTURE_COLUMN)):
            rows.add(y)
    return rows if len(rows) <= CAPTION_HEIGHT_LIMIT else set()


def check_reference(shot_path, reference_paths):
    shot = Image(shot_path)
    best = None
    for path in reference_paths:
        reference = Image(path)
        if (reference.width, reference.height) != (shot.width, shot.height):
            print(f"reference: {path} is {reference.width}x{reference.height}")
            return False
        skip = set()
        for y in caption_rows(shot) | caption_rows(reference):
            skip.update(range(y - 4, y + 5))
        compared = [y for y in range(shot.height) if y not in skip]
        differing = sum(1 for y in compared if shot.row(y) != reference.row(y))
        if best is None or differing < best[0]:
            best = (differing, path)
        if differing == 0:
            print(f"reference: the screenshot is {path} outside the caption "
                  f"({len(compared)} rows compared)")
            return True
    print(f"reference: no frame matches; closest {best[1]} with {best[0]} rows differing"
          if best else "reference: no reference frames")
    return False


def read_mono(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: not 16-bit")
        channels, rate = w.getnchannels(), w.getframerate()
        data = w.readframes(w.getnframes())
    samples = [int.from_bytes(data[i:i + 2], "little", signed=True)
               for i in range(0, len(data) - 1, 2)]
    if channels > 1:
        samples = [sum(samples[i:i + channels]) // channels
                   for i in range(0, len(samples) - channels + 1, channels)]
    return samples, rate


def check_pitch(path, hertz):
    samples, rate = read_mono(path)
    threshold = 300  # about -40 dB of full scale
    start = next((i for i, s in enumerate(samples) if abs(s) > threshold), None)
    if start is None:
        print("pitch: the recording is silent")
        return False
    # Leave the start and end (fade-ins, the stop) out of the measurement.
    samples = samples[start + rate // 4:len(samples) - rate // 4]
    if len(samples) < 2 * rate:
        print(f"pitch: only {len(samples) / rate:.1f} s of sound")
        return False
    window = rate // 4
    quiet = [i for i in range(0, len(samples) - window, window)
             if max(abs(s) for s in samples[i:i + window]) < threshold]
    if quiet:
        print(f"pitch: silent from {quiet[0] / rate:.2f} s after the sound started")
        return False
    measured = tone_pitch.pitch(samples, rate)
    if measured == 0:
        print("pitch: no tone")
        return False
    print(f"pitch: {measured:.1f} Hz, expected {hertz:.1f} Hz")
    return abs(measured - hertz) <= 0.02 * hertz


def main(argv):
    if len(argv) == 5 and argv[1] == "pictures":
        return check_pictures(argv[2], argv[3], argv[4])
    if len(argv) >= 4 and argv[1] == "reference":
        return check_reference(argv[2], argv[3:])
    if len(argv) == 4 and argv[1] == "pitch":
        return check_pitch(argv[2], float(argv[3]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)

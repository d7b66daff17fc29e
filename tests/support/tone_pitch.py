#!/usr/bin/env python3
"""tone_pitch.py RAW RATE: the pitch of a pure tone in 16-bit stereo PCM.

RAW holds interleaved signed 16-bit little-endian stereo frames at RATE
frames per second. Prints the frequency of each channel, in hertz, measured
over the middle of the loud stretch (silence comes before the tune starts).

As a module, pitch(samples, rate) is the measurement itself, the same as
tests/support/tone.h gives the C++ tests.
"""
import array
import sys

BLOCK_SECONDS = 0.01
LOUD_FRACTION = 0.25  # of the loudest block's level
LONGEST_SPAN_SECONDS = 2.0


def blocks_loudness(samples, block):
    return [max(abs(s) for s in samples[i:i + block]) for i in range(0, len(samples) - block, block)]


def loud_span(samples, rate):
    """The middle of the longest run of loud blocks, as a sample range."""
    block = int(rate * BLOCK_SECONDS)
    levels = blocks_loudness(samples, block)
    if not levels or max(levels) == 0:
        return None
    threshold = max(levels) * LOUD_FRACTION
    best = (0, 0)
    start = None
    for index, level in enumerate(levels + [0]):
        if level >= threshold and start is None:
            start = index
        elif level < threshold and start is not None:
            if index - start > best[1] - best[0]:
                best = (start, index)
            start = None
    first, last = best[0] * block, best[1] * block
    keep = min(last - first, int(rate * LONGEST_SPAN_SECONDS))
    middle = (first + last) // 2
    return middle - keep // 2, middle + keep // 2


def pitch(samples, rate):
    """Hertz from the rising zero crossings, each placed between its two samples
    by linear interpolation: the whole periods from the first crossing to the
    last over the time between them; 0 with fewer than two crossings."""
    crossings = []
    for i in range(1, len(samples)):
        before, after = samples[i - 1], samples[i]
        if before < 0 <= after:
            crossings.append(i - 1 + before / (before - after))
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])


def frequency(samples, rate):
    """The pitch over the middle of the loud stretch."""
    span = loud_span(samples, rate)
    if span is None:
        return 0.0
    return pitch(samples[span[0]:span[1]], rate)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tone_pitch.py RAW RATE")
    pcm = array.array("h")
    with open(sys.argv[1], "rb") as raw:
        data = raw.read()
    pcm.frombytes(data[:len(data) // 4 * 4])
    if sys.byteorder != "little":
        pcm.byteswap()
    rate = int(sys.argv[2])
    left, right = pcm[0::2], pcm[1::2]
    print(f"{frequency(left, rate):.2f} {frequency(right, rate):.2f}")


if __name__ == "__main__":
    main()

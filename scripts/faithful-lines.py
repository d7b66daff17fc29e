#!/usr/bin/env python3
"""faithful-lines.py [DOC]: keeps a document's code references true.

DOC (docs/FAITHFUL.md by default) names places in the source as code spans
`PATH: TEXT`, PATH relative to the repository's root:

  - some line of PATH holds TEXT, and only one does: the reference names
    that line wherever it moves, and an edit elsewhere in the file leaves it
    true;
  - or TEXT is `SYMBOL … TEXT`: the one line of PATH that holds SYMBOL (a
    function's first line, say), and the first line from it that holds TEXT,
    for a line the file repeats word for word;
  - or TEXT is a test's name (word characters, "-", "." and "/" only) and
    PATH holds every part of it (split at "." and "/"), each as a whole word.

A line's TEXT that several lines hold names none of them: quote more of the
line, or name the symbol it comes after. A span with a line number (`PATH:LINE: TEXT`) is refused, since any
edit above the line breaks it. Other code spans are left alone. The exit
status is 1 when a reference does not hold.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPAN = re.compile(r"`([^`\n]+)`")
PATH = r"[\w./+-]+\.[\w]+"
REFERENCE = re.compile(rf"^({PATH}): (.+)$")
NUMBERED = re.compile(rf"^({PATH}):\d+: (.+)$")
TEST_NAME = re.compile(r"^[\w./-]+$")
AFTER = " … "


def read_lines(path, cache):
    if path not in cache:
        full = os.path.join(ROOT, path)
        if not os.path.isfile(full):
            cache[path] = None
        else:
            with open(full, encoding="utf-8", errors="replace") as f:
                cache[path] = f.read().split("\n")
    return cache[path]


def holds_name(name, lines):
    """The parts of a test's name PATH lacks as whole words."""
    content = "\n".join(lines)
    return [part for part in re.split(r"[./]", name)
            if part and not re.search(r"\b" + re.escape(part) + r"\b", content)]


def check(path, text, lines):
    """None when `PATH: TEXT` holds, else why not."""
    if AFTER in text:
        symbol, text = text.split(AFTER, 1)
        error = check(path, symbol, lines)
        if error:
            return error
        start = next(i for i, line in enumerate(lines) if symbol in line)
        if not any(text in line for line in lines[start:]):
            return f"no line from \"{symbol}\" on holds \"{text}\""
        return None
    holding = [i + 1 for i, line in enumerate(lines) if text in line]
    if len(holding) == 1:
        return None
    if TEST_NAME.match(text):
        missing = holds_name(text, lines)
        return f"does not hold {', '.join(missing)} (of {text})" if missing else None
    if not holding:
        return f"no line holds \"{text}\""
    found = ", ".join(str(i) for i in holding)
    return f"lines {found} all hold \"{text}\": quote enough of the one meant"


def main(argv):
    if len(argv) > 2 or any(a.startswith("-") for a in argv[1:]):
        print(__doc__, file=sys.stderr)
        return 2
    doc = argv[1] if len(argv) == 2 else os.path.join(ROOT, "docs", "FAITHFUL.md")
    with open(doc, encoding="utf-8") as f:
        spans = SPAN.findall(f.read())
    cache = {}
    errors = []
    count = 0
    for span in spans:
        numbered = NUMBERED.match(span)
        if numbered:
            errors.append(f"`{span}`: a line number breaks when lines move; "
                          f"write `{numbered.group(1)}: {numbered.group(2)}`")
            continue
        reference = REFERENCE.match(span)
        if not reference:
            continue
        path, text = reference.groups()
        count += 1
        lines = read_lines(path, cache)
        error = "no such file" if lines is None else check(path, text, lines)
        if error:
            errors.append(f"{path}: {error}")
    for error in errors:
        print(f"{os.path.relpath(doc)}: {error}", file=sys.stderr)
    if not errors:
        print(f"{os.path.relpath(doc)}: all {count} references hold")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

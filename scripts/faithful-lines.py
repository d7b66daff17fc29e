#!/usr/bin/env python3
"""faithful-lines.py [--refresh] [DOC]: keeps a document's code references true.

DOC (docs/FAITHFUL.md by default) names places in the source as code spans
of two forms, paths relative to the repository's root:

  `PATH:LINE: TEXT`   line LINE of PATH contains TEXT
  `PATH: NAME`        PATH contains every part of NAME (split at "." and
                      "/"), each as a whole word: a test's name in its file

Other code spans are left alone. Every reference is checked; the exit status
is 1 when one no longer holds. With --refresh, a line reference whose TEXT
has moved is rewritten to the line that now holds it (the nearest, when
several do); a reference whose TEXT is gone stays an error.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPAN = re.compile(r"`([^`\n]+)`")
LINE_REF = re.compile(r"^([\w./+-]+\.[\w]+):(\d+): (.+)$")
NAME_REF = re.compile(r"^([\w./+-]+\.[\w]+): (.+)$")


def read_lines(path, cache):
    if path not in cache:
        full = os.path.join(ROOT, path)
        if not os.path.isfile(full):
            cache[path] = None
        else:
            with open(full, encoding="utf-8", errors="replace") as f:
                cache[path] = f.read().split("\n")
    return cache[path]


def check_line(path, line, text, lines, refresh):
    """The line that now holds the reference, or an error message."""
    if 1 <= line <= len(lines) and text in lines[line - 1]:
        return line, None
    holding = [i + 1 for i, content in enumerate(lines) if text in content]
    if not holding:
        return line, f"{path}:{line}: no line of the file holds \"{text}\""
    if not refresh:
        found = ", ".join(str(i) for i in holding)
        return line, (f"{path}:{line}: \"{text}\" is now at line {found}; "
                      f"run tools/faithful-lines.py --refresh")
    return min(holding, key=lambda i: abs(i - line)), None


def check_name(path, name, lines):
    content = "\n".join(lines)
    missing = [part for part in re.split(r"[./]", name)
               if part and not re.search(r"\b" + re.escape(part) + r"\b", content)]
    if missing:
        return f"{path}: does not hold {', '.join(missing)} (of {name})"
    return None


def main(argv):
    refresh = "--refresh" in argv
    rest = [a for a in argv[1:] if a != "--refresh"]
    if len(rest) > 1 or any(a.startswith("-") for a in rest):
        print(__doc__, file=sys.stderr)
        return 2
    doc = rest[0] if rest else os.path.join(ROOT, "docs", "FAITHFUL.md")
    with open(doc, encoding="utf-8") as f:
        original = f.read()
    cache = {}
    errors = []
    count = 0

    def visit(match):
        nonlocal count
        span = match.group(1)
        line_ref = LINE_REF.match(span)
        name_ref = None if line_ref else NAME_REF.match(span)
        if not line_ref and not name_ref:
            return match.group(0)
        path = (line_ref or name_ref).group(1)
        lines = read_lines(path, cache)
        count += 1
        if lines is None:
            errors.append(f"{path}: no such file")
            return match.group(0)
        if name_ref:
            error = check_name(path, name_ref.group(2), lines)
            if error:
                errors.append(error)
            return match.group(0)
        line, error = check_line(path, int(line_ref.group(2)), line_ref.group(3), lines, refresh)
        if error:
            errors.append(error)
        return f"`{path}:{line}: {line_ref.group(3)}`"

    updated = SPAN.sub(visit, original)
    if refresh and updated != original:
        with open(doc, "w", encoding="utf-8") as f:
            f.write(updated)
        print(f"{os.path.relpath(doc)}: line numbers refreshed")
    for error in errors:
        print(f"{os.path.relpath(doc)}: {error}", file=sys.stderr)
    if not errors:
        print(f"{os.path.relpath(doc)}: all {count} references hold")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

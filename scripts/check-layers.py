#!/usr/bin/env python3
"""check-layers.py: every #include of the show, the platform, the programs and
the samples keeps to its layer.

The rules are the README's "Layers, and who may include whom":
  state/                        only itself
  effect/, captions/, music/    themselves, state/ and platform/runtime.h
  intro/                        the show's folders and platform/runtime.h
  platform/ (its own files)     its own files and platform/decode/
  platform/decode/, pacing/,    only itself
  scale/
  platform/soft/, a back end    itself, platform/soft/, platform/pacing/,
                                platform/scale/ and platform/'s own headers
                                but the runtime's (runtime.h, runtime_state.h)
  samples/                      itself, the show and the platform
  programs/shared/              itself, the show, the platform and samples/
  programs/NAME/                itself, programs/shared/, the show, the
                                platform, samples/ and the build's generated
                                headers (no folder: drifnox_version.h); never
                                another program
So the show and the platform include neither programs/ nor samples/, and
samples/ no program. tests/, bench/ and fuzz/ may include anything. Prints
each breach and exits with 1 when there is one.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHOW_STEPS = ("effect", "captions", "music")
SHOW = ("state/", "intro/", "effect/", "captions/", "music/")
SHARED_BY_BACK_ENDS = ("platform/soft/", "platform/pacing/", "platform/scale/")
RUNTIME_ONLY = ("platform/runtime.h", "platform/runtime_state.h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def top_level_platform(header):
    return header.startswith("platform/") and header.count("/") == 1


def allowed(path, header):
    parts = path.split("/")
    folder = parts[0]
    if folder == "state":
        return header.startswith("state/")
    if folder in SHOW_STEPS:
        return (header.startswith(folder + "/") or header.startswith("state/")
                or header == "platform/runtime.h")
    if folder == "intro":
        return (any(header.startswith(f + "/") for f in ("intro", "state") + SHOW_STEPS)
                or header == "platform/runtime.h")
    if folder == "platform":
        if len(parts) == 2:
            return top_level_platform(header) or header.startswith("platform/decode/")
        own = "platform/" + parts[1] + "/"
        if parts[1] in ("decode", "pacing", "scale"):
            return header.startswith(own)
        return (header.startswith(own) or header.startswith(SHARED_BY_BACK_ENDS)
                or (top_level_platform(header) and header not in RUNTIME_ONLY))
    below_programs = header.startswith(SHOW + ("platform/",))
    if folder == "samples":
        return header.startswith("samples/") or below_programs
    if folder == "programs":
        own = "programs/" + parts[1] + "/"
        if parts[1] == "shared":
            return header.startswith((own, "samples/")) or below_programs
        return (header.startswith((own, "programs/shared/", "samples/")) or below_programs
                or "/" not in header)
    return True


def main():
    files = subprocess.run(
        ["git", "ls-files", "--", "state", "intro", "platform", *SHOW_STEPS, "programs",
         "samples"],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    files = [path for path in files if path.endswith((".cpp", ".h"))]
    breaches = []
    for path in files:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            for header in INCLUDE.findall(f.read()):
                if not allowed(path, header):
                    breaches.append(f"{path} includes {header}")
    for breach in breaches:
        print(f"layer breach: {breach}", file=sys.stderr)
    if not breaches:
        print(f"{len(files)} files keep to their layers")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the layers the fuzz targets link (core, l10n, data) still compile with clang.

The fuzz build (tools/run_fuzzers.sh) needs clang, while the everyday build uses g++; code
that only g++ accepts would stop the fuzz build unnoticed. This runs `clang++ -fsyntax-only`
over every translation unit of those layers, with the flags of the g++ build taken from its
compile_commands.json, so that the check costs a parse and no code generation. The common
headers every unit of a layer includes first are parsed once per layer: clang precompiles
each layer's header text (the same text the g++ build precompiles) with that layer's flags,
and the units of the layer read it from there; a unit whose flags differ parses the text.

    clang_syntax_check.py <build dir> [--clang clang++] [--jobs N]

Prints the failures and exits 1 when a unit fails.
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

LAYERS = ("tarlex_core", "tarlex_l10n", "tarlex_data")


def output_of(entry, args):
    if "output" in entry:
        return entry["output"]
    for i, arg in enumerate(args):
        if arg == "-o" and i + 1 < len(args):
            return args[i + 1]
    return ""


# The g++ build's own warning switches are not all clang's.
CLANG_TAIL = ["-Wno-unknown-warning-option", "-w"]


class Unit:
    """One translation unit: its folder, its source, the flags without the source, and the
    common header it includes first (None when it includes none)."""

    def __init__(self, directory, source, flags, header):
        self.directory = directory
        self.source = source
        self.flags = flags
        self.header = header

    def command(self, clang, pch):
        prefix = ["-include-pch", pch] if pch else (["-include", self.header] if self.header else [])
        return [clang, *self.flags, *prefix, "-fsyntax-only", *CLANG_TAIL, self.source]


def unit_of(entry, pch_copies, scratch):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    target = output_of(entry, args)
    if not any(f"/{layer}.dir/" in f"/{target}" for layer in LAYERS):
        return None
    flags = []
    header = None
    source = entry.get("file")
    skip = False
    for i, arg in enumerate(args[1:], start=1):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT"):
            skip = True
            continue
        if arg in ("-fpch-preprocess", "-Winvalid-pch", "-MD", "-c"):
            continue
        if arg == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            # g++'s precompiled header sits beside the header and clang cannot read it: the
            # header's text is included from a copy without it.
            original = args[i + 1]
            if original not in pch_copies:
                copy = os.path.join(scratch, f"pch{len(pch_copies)}.hxx")
                shutil.copyfile(original, copy)
                pch_copies[original] = copy
            header = pch_copies[original]
            skip = True
            continue
        if source and arg == source:
            continue
        flags.append(arg)
    if not source:
        source = flags.pop()
    return Unit(entry["directory"], source, flags, header)


def precompile(units, clang, scratch, jobs):
    """Precompiles each common header once for each set of flags several of its units share;
    answers the precompiled file per (header, flags), None where clang could not make it."""
    groups = {}
    for unit in units:
        if unit.header:
            groups.setdefault((unit.header, tuple(unit.flags)), []).append(unit)
    # Only a group of several units gains from a precompiled header.
    wanted = [(n, key, members[0].directory) for n, (key, members) in enumerate(groups.items()) if len(members) > 1]

    def build(item):
        n, (header, flags), directory = item
        pch = os.path.join(scratch, f"{os.path.basename(header)}.{n}.pch")
        done = subprocess.run([clang, *flags, "-x", "c++-header", header, "-o", pch, *CLANG_TAIL],
                              cwd=directory, capture_output=True, text=True)
        return (header, flags), (pch if done.returncode == 0 and os.path.exists(pch) else None)

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return dict(pool.map(build, wanted))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--clang", default="clang++")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    options = parser.parse_args()

    with open(os.path.join(options.build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    with tempfile.TemporaryDirectory() as scratch:
        pch_copies = {}
        units = [u for u in (unit_of(e, pch_copies, scratch) for e in entries) if u]
        if not units:
            print("no translation unit of " + ", ".join(LAYERS) + " found", file=sys.stderr)
            return 1
        pchs = precompile(units, options.clang, scratch, options.jobs)
        commands = [(u.directory, u.command(options.clang, pchs.get((u.header, tuple(u.flags))))) for u in units]

        def run(command):
            directory, args = command
            done = subprocess.run(args, cwd=directory, capture_output=True, text=True)
            if done.returncode != 0 and "-include-pch" in args:
                # A precompiled header clang will not take for this unit: the unit parses the text.
                at = args.index("-include-pch")
                header = next(u.header for u in units if u.directory == directory and u.source == args[-1])
                args = args[:at] + ["-include", header] + args[at + 2:]
                done = subprocess.run(args, cwd=directory, capture_output=True, text=True)
            return args, done

        failures = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            for args, done in pool.map(run, commands):
                if done.returncode != 0:
                    failures += 1
                    source = next((a for a in args if a.endswith((".cpp", ".cxx"))), "?")
                    print(f"clang cannot compile {source}:\n{done.stderr}")
        print(f"{len(commands) - failures} of {len(commands)} units of {', '.join(LAYERS)} compile with clang")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

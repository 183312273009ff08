#!/usr/bin/env python3
"""Checks that the layers the fuzz targets link (core, l10n, data) still compile with clang.

The fuzz build (tools/run_fuzzers.sh) needs clang, while the everyday build uses g++; code
that only g++ accepts would stop the fuzz build unnoticed. This runs `clang++ -fsyntax-only`
over every translation unit of those layers, with the flags of the g++ build taken from its
compile_commands.json, so that the check costs a parse and no code generation.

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


def clang_command(entry, clang, pch_copies, scratch):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    target = output_of(entry, args)
    if not any(f"/{layer}.dir/" in f"/{target}" for layer in LAYERS):
        return None
    out = [clang]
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
            header = args[i + 1]
            if header not in pch_copies:
                copy = os.path.join(scratch, f"pch{len(pch_copies)}.hxx")
                shutil.copyfile(header, copy)
                pch_copies[header] = copy
            out += ["-include", pch_copies[header]]
            skip = True
            continue
        out.append(arg)
    # The g++ build's own warning switches are not all clang's.
    out += ["-fsyntax-only", "-Wno-unknown-warning-option", "-w"]
    return entry["directory"], out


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
        commands = [c for c in (clang_command(e, options.clang, pch_copies, scratch) for e in entries) if c]
        if not commands:
            print("no translation unit of " + ", ".join(LAYERS) + " found", file=sys.stderr)
            return 1

        def run(command):
            directory, args = command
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

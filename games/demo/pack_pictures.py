#!/usr/bin/env python3
"""Turns the PNGs the demo's picture generators wrote into game pictures and packs them.

    pack_pictures.py --tool KESTRA_TOOL --stage DIR --archive cg/v2_gra.pck GENERATOR_DIR...

Each GENERATOR_DIR is the output folder of one art/make_*.py script: NAME.png files, and for a
picture whose alpha channel is the mask of a double-width character an empty NAME.mask-right
beside it. Every PNG becomes DIR/NAME.cwp through `kestra-tool cwp` (only when the PNG is newer
than its .cwp, several at a time), .cwp files no generator wrote any more are removed, and the
whole folder is packed into the archive with `kestra-tool pack`, so members are named
"NAME.cwp" exactly as the engine looks pictures up. Anything else in a generator folder, and two
generators writing the same name (the engine folds letter case), stop the build with the name.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

NAME = re.compile(r"^[A-Za-z0-9_\-]+$")


def fail(message):
    print("pack_pictures: " + message, file=sys.stderr)
    sys.exit(1)


def collect(folders):
    """Maps the lower-case picture name to (name, png path, mask-right) over all generators."""
    pictures = {}
    for folder in folders:
        generator = os.path.basename(folder.rstrip("/")) + ".py"
        entries = sorted(os.listdir(folder))
        for entry in entries:
            stem, ext = os.path.splitext(entry)
            if ext == ".mask-right":
                if stem + ".png" not in entries:
                    fail("%s wrote %s without %s.png" % (generator, entry, stem))
                continue
            if ext != ".png":
                fail("%s wrote '%s': generators write NAME.png files (and NAME.mask-right "
                     "markers) only" % (generator, entry))
            if not NAME.match(stem):
                fail("%s wrote '%s': picture names are letters, digits, '_' and '-'"
                     % (generator, entry))
            key = stem.lower()
            if key in pictures:
                fail("%s and %s both draw the picture '%s'"
                     % (pictures[key][3], generator, stem))
            mask = os.path.exists(os.path.join(folder, stem + ".mask-right"))
            pictures[key] = (stem, os.path.join(folder, entry), mask, generator)
    return pictures


def convert(tool, png, cwp, mask):
    command = [tool, "cwp", png, cwp] + (["--mask-right"] if mask else [])
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        # A half-written picture must not look up to date on the next build.
        if os.path.exists(cwp):
            os.remove(cwp)
        return "%s: %s" % (os.path.basename(png), done.stdout.strip())
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--archive", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()

    pictures = collect(args.folders)
    if not pictures:
        fail("no generator drew any picture")
    os.makedirs(args.stage, exist_ok=True)
    wanted = {name + ".cwp" for name, _, _, _ in pictures.values()}
    for entry in os.listdir(args.stage):
        if entry not in wanted:
            os.remove(os.path.join(args.stage, entry))

    jobs = []
    for name, png, mask, _ in pictures.values():
        cwp = os.path.join(args.stage, name + ".cwp")
        if not os.path.exists(cwp) or os.path.getmtime(cwp) < os.path.getmtime(png):
            jobs.append((png, cwp, mask))
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        errors = [e for e in pool.map(lambda j: convert(args.tool, *j), jobs) if e]
    if errors:
        fail("kestra-tool cwp failed:\n  " + "\n  ".join(errors))

    cg = os.path.dirname(os.path.abspath(args.archive))
    os.makedirs(cg, exist_ok=True)
    done = subprocess.run([args.tool, "pack", args.archive, args.stage],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        fail("kestra-tool pack failed: " + done.stdout.strip())
    # Loose copies of packed pictures left by older builds would only shadow nothing and show
    # up in the compiler's unused-picture check; the archive is the one source.
    for name in wanted:
        loose = os.path.join(cg, name)
        if os.path.exists(loose):
            os.remove(loose)
    print("pack_pictures: %d pictures (%d converted) in %s"
          % (len(pictures), len(jobs), args.archive))


if __name__ == "__main__":
    main()

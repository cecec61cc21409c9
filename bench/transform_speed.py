#!/usr/bin/env python3
"""Whole-process time of each page transform against `mutool clean -s`.

    bench/transform_speed.py BUILD/bin [--pages N] [--runs R] [--pdf FILE ...] [--only NAME ...]

Generates the report document of leaforax_bench_content (BUILD/bin must hold
it and leaforax; 1000 pages by default), then for every input runs each
transform command over all its pages and `mutool clean -s` on the same file,
R times each, one after the other in the same session, and prints the median
wall times and their ratios to mutool and to a plain `qpdf in out` copy (the
writer's floor). `--pdf` adds real documents; `--only` runs just the named
transforms.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# Each transform with settings that make it touch every page's content.
TRANSFORMS = [
    ("scale-content", ["ScaleX=0.5", "Alignment=1"]),
    ("rotate-content", ["RotationAngle=30", "RotationCenter=0"]),
    ("shift-content", ["Alignment=0", "OffsetContent=true", "ShiftX=36", "ShiftY=-24"]),
    ("change-page-size", ["Paper=1"]),
    ("scale-to-margins", []),
    ("add-white-margins", ["WhiteEdges.Left=36", "WhiteEdges.Right=36"]),
    ("add-guides", []),
    ("remove-guides", []),
]


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    return elapsed, done.returncode, done.stderr.decode(errors="replace").strip()


def median_time(command, runs):
    times = []
    for _ in range(runs):
        elapsed, status, err = timed(command)
        if status != 0:
            return None, err.splitlines()[0] if err else "exit %d" % status
        times.append(elapsed)
    return statistics.median(times), ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin folder")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--pdf", action="append", default=[])
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()

    leaforax = os.path.join(args.bin, "leaforax")
    if not shutil.which("mutool"):
        sys.exit("mutool not found on the PATH (Debian: mupdf-tools)")
    with tempfile.TemporaryDirectory(prefix="leaforax-transform-speed-") as scratch:
        report = os.path.join(scratch, "report.pdf")
        subprocess.run([os.path.join(args.bin, "leaforax_bench_content"), "--pages", str(args.pages),
                        "--write-report", report], check=True)
        known = subprocess.run([leaforax, "list"], capture_output=True, text=True).stdout
        for pdf in [report] + args.pdf:
            print("%s (%d bytes)" % (os.path.basename(pdf), os.path.getsize(pdf)))
            out = os.path.join(scratch, "out.pdf")
            peer, why = median_time(["mutool", "clean", "-s", pdf, out], args.runs)
            if peer is None:
                print("  mutool failed: %s" % why)
                continue
            print("  %-18s %7.2f s" % ("mutool clean -s", peer))
            copy, why = median_time(["qpdf", pdf, out], args.runs)
            if copy is not None:
                print("  %-18s %7.2f s" % ("qpdf in out", copy))
            for name, settings in TRANSFORMS:
                if "\n  %s  " % name not in known or (args.only and name not in args.only):
                    continue
                seconds, why = median_time([leaforax, "run", name] + settings + [pdf, "-o", out, "--quiet"],
                                           args.runs)
                if seconds is None:
                    print("  %-18s failed: %s" % (name, why))
                else:
                    versus_copy = "  %.2f x qpdf copy" % (seconds / copy) if copy else ""
                    print("  %-18s %7.2f s  %.2f x mutool%s" % (name, seconds, seconds / peer, versus_copy))


if __name__ == "__main__":
    main()

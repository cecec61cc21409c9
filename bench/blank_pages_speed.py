#!/usr/bin/env python3
"""Whole-process time of `leaforax blank-pages` against `mutool draw -r 9`.

    bench/blank_pages_speed.py BUILD/bin [--pages N] [--runs R] [--pdf FILE ...]

Generates the report document of leaforax_bench_content (BUILD/bin must hold it
and leaforax; 500 pages by default), then for every input times, R times each:
  - leaforax blank-pages (draws every page at an eighth of its size on every
    core and counts its pixels);
  - mutool draw -r 9 -o /dev/null (mupdf-tools: the peer that draws the same
    pages at about the same size), its pages split over as many processes as
    there are cores.
Both are pinned to the same cores (2 by default). It prints the median wall
times and the ratio blank-pages / mutool (goal at most 1.0).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def median_time(commands, runs):
    """Median wall time of running `commands` side by side until all end."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        running = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) for c in commands]
        for process in running:
            _, err = process.communicate()
            if process.returncode != 0:
                text = err.decode(errors="replace").strip()
                return None, text.splitlines()[-1] if text else "exit %d" % process.returncode
        times.append(time.perf_counter() - start)
    return statistics.median(times), ""


def page_count(pdf):
    out = subprocess.run(["qpdf", "--show-npages", pdf], capture_output=True, text=True, check=True)
    return int(out.stdout.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin folder")
    parser.add_argument("--pages", type=int, default=500)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cores", type=int, default=2)
    parser.add_argument("--pdf", action="append", default=[])
    args = parser.parse_args()

    for tool in ("mutool", "qpdf", "taskset"):
        if not shutil.which(tool):
            sys.exit("%s not found on the PATH (Debian: mupdf-tools, qpdf, util-linux)" % tool)
    cores = ",".join(str(c) for c in range(args.cores))
    pinned = ["taskset", "-c", cores]
    leaforax = os.path.join(args.bin, "leaforax")
    with tempfile.TemporaryDirectory(prefix="leaforax-blank-speed-") as scratch:
        report = os.path.join(scratch, "report.pdf")
        subprocess.run([os.path.join(args.bin, "leaforax_bench_content"), "--pages", str(args.pages),
                        "--write-report", report], check=True, stdout=subprocess.DEVNULL)
        for pdf in [report] + args.pdf:
            pages = page_count(pdf)
            print("%s (%d pages, %d bytes, %d cores)" % (os.path.basename(pdf), pages, os.path.getsize(pdf),
                                                        args.cores))
            ours, why = median_time([pinned + [leaforax, "blank-pages", pdf, "--quiet"]], args.runs)
            if ours is None:
                print("  leaforax blank-pages failed: %s" % why)
                continue
            # Contiguous page ranges, one mutool process per core.
            share = (pages + args.cores - 1) // args.cores
            ranges = ["%d-%d" % (first, min(first + share - 1, pages)) for first in range(1, pages + 1, share)]
            theirs, why = median_time([pinned + ["mutool", "draw", "-q", "-r", "9", "-o", "/dev/null", pdf, r]
                                       for r in ranges], args.runs)
            print("  %-28s %7.3f s" % ("leaforax blank-pages", ours))
            if theirs is None:
                print("  mutool draw failed: %s" % why)
                continue
            print("  %-28s %7.3f s  blank-pages / mutool = %.2f (goal <= 1.0)" % (
                "mutool draw -r 9 (%d procs)" % len(ranges), theirs, ours / theirs))


if __name__ == "__main__":
    main()

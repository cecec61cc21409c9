#!/usr/bin/env python3
"""Whole-process time of `leaforax booklet` against pdfjam and a plain qpdf copy.

    bench/booklet_speed.py BUILD/bin [--pages N] [--runs R] [--pdf FILE ...]

Generates the report document of leaforax_bench_content (BUILD/bin must hold it
and leaforax; 500 pages by default), then for every input times, R times each,
one after the other in the same session:
  - leaforax booklet BindingMethod=1 (saddle stitched, signatures of 16 pages);
  - pdfjam --booklet true --landscape (Debian: texlive-extra-utils), the peer
    that imposes the same booklet order;
  - qpdf copying leaforax's booklet to a new file: the cost of writing a file of
    the output's size, the floor of any imposition.
It prints the median wall times and the ratios booklet / pdfjam and booklet /
qpdf copy.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def median_time(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            err = done.stderr.decode(errors="replace").strip()
            return None, err.splitlines()[-1] if err else "exit %d" % done.returncode
    return statistics.median(times), ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin folder")
    parser.add_argument("--pages", type=int, default=500)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--pdf", action="append", default=[])
    args = parser.parse_args()

    leaforax = os.path.join(args.bin, "leaforax")
    for tool in ("pdfjam", "qpdf"):
        if not shutil.which(tool):
            sys.exit("%s not found on the PATH (Debian: texlive-extra-utils, qpdf)" % tool)
    with tempfile.TemporaryDirectory(prefix="leaforax-booklet-speed-") as scratch:
        report = os.path.join(scratch, "report.pdf")
        subprocess.run([os.path.join(args.bin, "leaforax_bench_content"), "--pages", str(args.pages),
                        "--write-report", report], check=True)
        for pdf in [report] + args.pdf:
            print("%s (%d bytes)" % (os.path.basename(pdf), os.path.getsize(pdf)))
            ours = os.path.join(scratch, "booklet.pdf")
            booklet, why = median_time([leaforax, "booklet", "BindingMethod=1", pdf, "-o", ours, "--quiet"],
                                       args.runs)
            if booklet is None:
                print("  leaforax booklet failed: %s" % why)
                continue
            copy, why = median_time(["qpdf", ours, os.path.join(scratch, "copy.pdf")], args.runs)
            theirs = os.path.join(scratch, "pdfjam.pdf")
            pdfjam, jam_why = median_time(["pdfjam", "--quiet", "--booklet", "true", "--landscape", pdf, "--outfile",
                                           theirs], args.runs)
            print("  %-24s %7.2f s  (%d bytes)" % ("leaforax booklet", booklet, os.path.getsize(ours)))
            if copy is not None:
                print("  %-24s %7.2f s  booklet / copy = %.2f (goal <= 1.5)" % ("qpdf copy of the booklet", copy,
                                                                                  booklet / copy))
            else:
                print("  qpdf copy failed: %s" % why)
            if pdfjam is not None:
                print("  %-24s %7.2f s  booklet / pdfjam = %.3f (goal <= 0.1)" % ("pdfjam --booklet", pdfjam,
                                                                                  booklet / pdfjam))
            else:
                print("  pdfjam failed: %s" % jam_why)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Whole-process time of `leaforax stats` over many files against `qpdf --json`.

    bench/stats_speed.py BUILD/bin [--files N] [--runs R] [--corpus DIR]

Makes N files (1000 by default) in a scratch folder: the fixture documents of
leaforax-fixtures (BUILD/bin must hold it and leaforax) and the corpus PDFs that
qpdf reads without a password, repeated in turn until there are N. Then times,
R times each, median wall time:
  - `leaforax stats --json` over all N files in one run (statistics and word
    counts);
  - `qpdf --json` over the same files, one run per file (qpdf reads one file at
    a time), the whole document model dumped.
It prints both times and the ratio stats / qpdf (goal <= 1.5).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(commands, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        for command in commands:
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def readable(pdf):
    return subprocess.run(["qpdf", "--check", pdf], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode in (0, 3)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin folder")
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--corpus", default=os.path.join(here, "..", "..", "shared", "corpus"))
    args = parser.parse_args()
    if not shutil.which("qpdf"):
        sys.exit("qpdf not found on the PATH (Debian: qpdf)")

    with tempfile.TemporaryDirectory(prefix="leaforax-stats-speed-") as scratch:
        sources = os.path.join(scratch, "sources")
        subprocess.run([os.path.join(args.bin, "leaforax-fixtures"), "--out-dir", sources, "--pages", "200"],
                       check=True, stdout=subprocess.DEVNULL)
        pool = [os.path.join(sources, name) for name in sorted(os.listdir(sources)) if "encrypted-user" not in name]
        if os.path.isdir(args.corpus):
            pool += [os.path.join(args.corpus, name) for name in sorted(os.listdir(args.corpus))
                     if name.endswith(".pdf")]
        pool = [pdf for pdf in pool if readable(pdf)]
        files = []
        for i in range(args.files):
            source = pool[i % len(pool)]
            target = os.path.join(scratch, "%04d-%s" % (i, os.path.basename(source)))
            shutil.copyfile(source, target)
            files.append(target)
        size = sum(os.path.getsize(f) for f in files)
        print("%d files (%d distinct), %.1f MB" % (len(files), len(pool), size / 1e6))

        leaforax = os.path.join(args.bin, "leaforax")
        ours = timed([[leaforax, "stats", "--json"] + files], args.runs)
        theirs = timed([["qpdf", "--json", f] for f in files], args.runs)
        print("  %-34s %7.2f s" % ("leaforax stats --json (one run)", ours))
        print("  %-34s %7.2f s" % ("qpdf --json (one run per file)", theirs))
        print("  stats / qpdf = %.2f (goal <= 1.5)" % (ours / theirs))


if __name__ == "__main__":
    main()

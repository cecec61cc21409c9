#!/usr/bin/env python3
"""Whole-process time of `leaforax sequence -j N` against `-j 1` on the same files.

    bench/sequence_jobs_speed.py BUILD/bin [--jobs N] [--cores C] [--runs R] PDF...

Runs a sequence (scale the content to half about the centre, then reverse the
pages) on the PDFs, R times each way, alternating: one document after the other
(-j 1, the peer) and N at once (-j N, N = C by default). Both are pinned to the
same C cores (2 by default). It checks that both write the same files (apart
from each file's /ID; encrypted results are compared decrypted) and prints the
median wall times and the ratio -j 1 / -j N (above 1: -j N is faster).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STEPS = ('{"steps": [{"command": "scale-content", "Params": {"ScaleX": 0.5, "Alignment": 1}},'
         ' {"command": "reverse-pages"}]}')


def run(command, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    start = time.perf_counter()
    done = subprocess.run(command + ["--out-dir", out_dir], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode not in (0, 1, 2) or not os.path.isdir(out_dir):
        sys.exit("%s: exit %d: %s" % (" ".join(command), done.returncode, done.stderr.decode(errors="replace")))
    return elapsed


def comparable(path, scratch):
    """The file with its /ID strings zeroed; an encrypted one decrypted first."""
    with open(path, "rb") as f:
        data = f.read()
    if b"/Encrypt" in data:
        plain = os.path.join(scratch, "decrypted.pdf")
        subprocess.run(["qpdf", "--decrypt", "--static-id", path, plain], check=False, capture_output=True)
        with open(plain, "rb") as f:
            return f.read()
    return re.sub(rb"/ID\s*\[[^\]]*\]", lambda m: re.sub(rb"[0-9A-Fa-f]", b"0", m.group(0)[3:]), data)


def differences(one, many, scratch):
    names = sorted(os.listdir(one))
    if names != sorted(os.listdir(many)):
        return ["the folders hold different files"]
    return [n for n in names if comparable(os.path.join(one, n), scratch) !=
            comparable(os.path.join(many, n), scratch)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin", help="the build's bin folder")
    parser.add_argument("pdfs", nargs="+")
    parser.add_argument("--cores", type=int, default=2)
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    jobs = args.jobs or args.cores

    for tool in ("qpdf", "taskset"):
        if not shutil.which(tool):
            sys.exit("%s not found on the PATH (Debian: qpdf, util-linux)" % tool)
    pinned = ["taskset", "-c", ",".join(str(c) for c in range(args.cores))]
    with tempfile.TemporaryDirectory() as scratch:
        steps = os.path.join(scratch, "steps.json")
        with open(steps, "w") as f:
            f.write(STEPS)
        command = pinned + [os.path.join(args.bin, "leaforax"), "sequence", "-q", steps] + args.pdfs
        one_dir = os.path.join(scratch, "one")
        many_dir = os.path.join(scratch, "many")
        one, many = [], []
        for _ in range(args.runs):
            one.append(run(command + ["-j", "1"], one_dir))
            many.append(run(command + ["-j", str(jobs)], many_dir))
        differ = differences(one_dir, many_dir, scratch)
        written = len(os.listdir(one_dir))
    print("%d documents (%d written), %d cores, %d runs each" % (len(args.pdfs), written, args.cores, args.runs))
    print("-j 1: %.2f s   -j %d: %.2f s   ratio %.2f" %
          (statistics.median(one), jobs, statistics.median(many), statistics.median(one) / statistics.median(many)))
    print("outputs: " + ("the same apart from /ID" if not differ else "DIFFERENT: " + ", ".join(differ)))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

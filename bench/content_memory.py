#!/usr/bin/env python3
"""Peak memory of `leaforax run scale-content` on pages whose content is large.

    bench/content_memory.py BUILD/bin/leaforax [--timeout S] [--cap-mib M] [--keep DIR]

Writes three one-page documents and runs `run scale-content ScaleX=0.5` on each
under /usr/bin/time -v:
  drawing  ~4 MB of drawing operators in one stream (200k lines of `x y m x y l S`)
  streams  5000 small content streams in the page's /Contents array
  bomb     a 1 MiB Flate stream that inflates to 1 GiB of spaces
  clips    5000 streams that each clip to the page, without q/Q
  gstates  5000 streams that each switch between three ExtGStates, without q/Q
and prints, per input, the exit status, the wall time, the peak resident set
and the first line the program wrote to stderr. Each child runs with its
address space capped (--cap-mib, 4096 by default) and a time limit, so that a
runaway case ends instead of taking the machine.
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import zlib


def write_pdf(path, contents, resources="<< >>"):
    """A one-page PDF; `contents` is a list of (dict entries, stream bytes)."""
    objects = []  # bodies, object i + 1
    objects.append(b"<< /Type /Catalog /Pages 2 0 R >>")
    objects.append(b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    first_stream = 4
    refs = " ".join(f"{first_stream + i} 0 R" for i in range(len(contents)))
    objects.append(
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources {resources} /Contents [{refs}] >>".encode())
    for entries, data in contents:
        objects.append(f"<< {entries} /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream")
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    with open(path, "wb") as f:
        f.write(out)


def drawing_page(lines=200_000):
    data = "".join(f"{i % 600} {i % 780} m {(i * 7) % 600} {(i * 3) % 780} l S\n" for i in range(lines))
    return [("", data.encode())]


def streams_page(count=5000):
    return [("", f"q 1 0 0 1 {i % 600} {i % 780} cm 0 0 m 10 10 l S Q\n".encode()) for i in range(count)]


def clips_page(count=5000):
    return [("", f"0 0 612 792 re W n 0 0 m {i % 600} {i % 780} l S\n".encode()) for i in range(count)]


GSTATES = "<< /ExtGState << /A << /ca 0.3 >> /B << /ca 1 >> /C << /LW 3 >> >> >>"


def gstates_page(count=5000):
    return [("", f"/{'ABC'[i % 3]} gs {i % 600} {i % 780} 5 5 re f\n".encode()) for i in range(count)]


def bomb_page(inflated=1 << 30):
    compressor = zlib.compressobj(9)
    chunk = b" " * (1 << 20)
    parts = [compressor.compress(chunk) for _ in range(inflated // len(chunk))]
    parts.append(compressor.compress(b"0 0 m 10 10 l S\n"))
    parts.append(compressor.flush())
    return [("/Filter /FlateDecode", b"".join(parts))]


def run(leaforax, pdf, out, timeout, cap_mib):
    def limit():
        cap = cap_mib << 20
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))

    command = ["/usr/bin/time", "-v", leaforax, "run", "scale-content", "ScaleX=0.5", pdf, "-o", out]
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout, preexec_fn=limit)
    except subprocess.TimeoutExpired:
        return None
    report = done.stderr
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    wall = re.search(r"Elapsed \(wall clock\) time.*: (\S+)", report)
    status = re.search(r"Exit status: (\d+)", report)
    said = next((line for line in report.splitlines() if line.startswith("leaforax:")), "")
    return {
        "status": int(status.group(1)) if status else done.returncode,
        "wall": wall.group(1) if wall else "?",
        "peak_mib": int(peak.group(1)) / 1024 if peak else float("nan"),
        "said": said,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("leaforax")
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--cap-mib", type=int, default=4096)
    parser.add_argument("--keep", help="write the inputs and outputs into this folder and keep them")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="content-memory-")
    os.makedirs(folder, exist_ok=True)
    cases = [("drawing", drawing_page, "<< >>"), ("streams", streams_page, "<< >>"), ("bomb", bomb_page, "<< >>"),
             ("clips", clips_page, "<< >>"), ("gstates", gstates_page, GSTATES)]
    print(f"{'input':8} {'file':>9} {'status':>6} {'wall':>9} {'peak RSS':>10}  message")
    for name, make, resources in cases:
        pdf = os.path.join(folder, f"{name}.pdf")
        out = os.path.join(folder, f"{name}-out.pdf")
        write_pdf(pdf, make(), resources)
        size = f"{os.path.getsize(pdf) / (1 << 20):.1f} MiB"
        result = run(os.path.abspath(args.leaforax), pdf, out, args.timeout, args.cap_mib)
        if result is None:
            print(f"{name:8} {size:>9} {'-':>6} {'>' + str(int(args.timeout)) + 's':>9} {'-':>10}  timed out")
            continue
        print(f"{name:8} {size:>9} {result['status']:>6} {result['wall']:>9} {result['peak_mib']:>7.0f} MiB  "
              f"{result['said']}")
        sys.stdout.flush()
    if not args.keep:
        for entry in os.listdir(folder):
            os.remove(os.path.join(folder, entry))
        os.rmdir(folder)


if __name__ == "__main__":
    main()

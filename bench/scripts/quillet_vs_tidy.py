#!/usr/bin/env python3
"""Runs the quillet container and HTML Tidy side by side on the corpus of real office and
web HTML, and quillet alone on synthetic office documents of growing size.

Reports total wall time and the largest peak memory of each tool per output mode, their
ratio, and how quillet's time and memory grow with the document's size.

usage: bench/scripts/quillet_vs_tidy.py [--quillet build-release/apps/quillet/quillet]
                                        [--corpus ../shared/corpus] [--sizes 1,4,16]
"""
import argparse
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]

MODES = [
    # (name, quillet options document, tidy arguments)
    ("clean-html", "<options><filter on-get='clean-html'/></options>",
     ["-q", "--word-2000", "yes", "--clean", "yes"]),
    ("xhtml", "<options><filter on-get='xhtml'/></options>",
     ["-q", "--word-2000", "yes", "--clean", "yes", "-asxhtml"]),
]


def run(argv, env=None):
    """Runs argv with its output discarded; returns (seconds, peak resident KiB)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=env) as process:
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    elapsed = time.perf_counter() - start
    del before
    return elapsed, usage.ru_maxrss


def synthetic_office_document(megabytes):
    """Office-style HTML of about the given size: paragraphs with spans, o:p and classes."""
    paragraph = ("<p class=MsoNormal><b><span style='font-size:12.0pt;font-family:Arial'>"
                 "Quarterly figures for the region rose by 12&nbsp;% to &#8364;1,200"
                 "<o:p></o:p></span></b></p>\n"
                 "<p class=MsoNormal><span style='font-family:Arial'>See the "
                 "<a href=\"report.htm\">full report</a> for details.<o:p></o:p></span></p>\n")
    count = megabytes * 1024 * 1024 // len(paragraph)
    return ("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head>"
            "<meta name=ProgId content=Word.Document></head><body>"
            + paragraph * count + "</body></html>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillet", default=str(ROOT / "build-release/apps/quillet/quillet"))
    parser.add_argument("--corpus", default=str(ROOT.parent / "shared/corpus"))
    parser.add_argument("--sizes", default="1,4,16")
    args = parser.parse_args()

    env = dict(os.environ)
    env.setdefault("QUILLET_REGISTRY", str(pathlib.Path(tempfile.gettempdir()) / "quillet-bench.db"))
    files = sorted(p for folder in ("word", "web")
                   for p in (pathlib.Path(args.corpus) / folder).glob("*.html"))
    if not files:
        sys.exit("no corpus at " + args.corpus)
    total_bytes = sum(p.stat().st_size for p in files)
    print(f"corpus: {len(files)} files, {total_bytes / 1e6:.2f} MB")

    for name, options, tidy_args in MODES:
        q_time = t_time = 0.0
        q_peak = t_peak = 0
        for path in files:
            seconds, peak = run([args.quillet, "--param", "Options=" + options, str(path)], env)
            q_time += seconds
            q_peak = max(q_peak, peak)
            seconds, peak = run(["tidy", *tidy_args, str(path)])
            t_time += seconds
            t_peak = max(t_peak, peak)
        print(f"{name:10s} quillet {q_time:7.2f} s  peak {q_peak / 1024:6.1f} MiB | "
              f"tidy {t_time:7.2f} s  peak {t_peak / 1024:6.1f} MiB | "
              f"time ratio quillet/tidy {q_time / t_time:5.2f}")

    print("synthetic office documents (clean-html):")
    previous = None
    with tempfile.TemporaryDirectory() as folder:
        for megabytes in (int(s) for s in args.sizes.split(",")):
            path = pathlib.Path(folder) / f"office-{megabytes}mb.html"
            path.write_text(synthetic_office_document(megabytes), encoding="utf-8")
            size = path.stat().st_size
            seconds, peak = run([args.quillet, str(path)], env)
            growth = f"  x{seconds / previous:4.1f} time" if previous else ""
            print(f"  {size / 1e6:6.2f} MB: {seconds:7.2f} s, peak {peak / 1024:7.1f} MiB "
                  f"({peak * 1024 / size:4.1f}x input){growth}")
            previous = seconds


if __name__ == "__main__":
    main()

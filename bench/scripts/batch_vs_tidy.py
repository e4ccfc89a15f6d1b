#!/usr/bin/env python3
"""Converts the corpus of real office and web HTML with one `quillet --out-dir` process
against a shell loop of one HTML Tidy process per file, in the same run, and prints a
table of wall time, files per second and the ratio. It also checks that every file of the
batch run came out byte for byte as a single-file run of quillet gives it.

usage: bench/scripts/batch_vs_tidy.py [--quillet build-release/apps/quillet/quillet]
                                      [--corpus ../shared/corpus] [--jobs N] [--runs 3]
"""
import argparse
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
TIDY = "tidy -q --force-output yes --word-2000 yes --clean yes"


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillet", default=str(ROOT / "build-release/apps/quillet/quillet"))
    parser.add_argument("--corpus", default=str(ROOT.parent / "shared/corpus"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--runs", type=int, default=3, help="best of this many runs")
    args = parser.parse_args()

    corpus = pathlib.Path(args.corpus).resolve()
    # The files quillet -r takes.
    files = sorted(p for p in corpus.rglob("*")
                   if p.suffix.lower() in (".htm", ".html", ".xht", ".xhtml") and p.is_file())
    if not files:
        sys.exit(f"no HTML files under {args.corpus}")
    size = sum(p.stat().st_size for p in files)
    quillet = os.path.abspath(args.quillet)
    common = ["--clean-office", "yes", "--mode", "clean-html"]

    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        env = dict(os.environ, QUILLET_REGISTRY=str(work / "registry.db"))
        # One run first, so that the control is registered and the files are cached.
        subprocess.run([quillet, *common, "-"], input=b"<p>x</p>", env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        listing = work / "files.txt"
        listing.write_text("".join(f"{p}\n" for p in files))
        tidy_loop = (f"while IFS= read -r f; do {TIDY} \"$f\" > \"{work}/tidy/$(basename \"$f\")\";"
                     f" done < {shlex.quote(str(listing))}")
        (work / "tidy").mkdir()

        rows = []
        for name, command, kwargs in [
            ("quillet -r --out-dir, --jobs 1", [quillet, *common, "--jobs", "1", "-r", "--out-dir",
                                            str(work / "q1"), str(corpus)], {}),
            (f"quillet -r --out-dir, --jobs {args.jobs}",
             [quillet, *common, "--jobs", str(args.jobs), "-r", "--out-dir", str(work / "qn"),
              str(corpus)], {}),
            ("tidy, one process per file", ["bash", "-c", tidy_loop], {}),
        ]:
            best = min(timed(command, env=env, **kwargs) for _ in range(args.runs))
            rows.append((name, best))

        # Per-file results of the batch run against single-file runs.
        different = []
        for path in files:
            single = subprocess.run([quillet, *common, str(path)], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            output = work / "qn" / path.relative_to(corpus)
            if not output.exists() or output.read_bytes() != single:
                different.append(str(path.relative_to(corpus)))

    tidy_time = rows[-1][1]
    print(f"{len(files)} files, {size / 1e6:.1f} MB, best of {args.runs} runs\n")
    print("| run | seconds | files/s | time / tidy loop |")
    print("|---|---:|---:|---:|")
    for name, seconds in rows:
        print(f"| {name} | {seconds:.2f} | {len(files) / seconds:.0f} | {seconds / tidy_time:.2f} |")
    print()
    if different:
        print(f"{len(different)} files differ from single-file runs: {', '.join(different[:10])}")
        return 1
    print("every batch result is byte-identical to its single-file run")
    return 0


if __name__ == "__main__":
    sys.exit(main())

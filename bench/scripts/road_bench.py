#!/usr/bin/env python3
"""Time and peak memory of the quillet container beside HTML Tidy, in the same run, on
real documents (the shared corpus concatenated to several sizes) and on hostile ones
(deep nesting, unclosed tags, many siblings, nested empty elements, distinct inline
elements around stray end tags, one huge tag), in every output mode. Prints a
Markdown table; growth columns compare each input with the one a quarter of its size.

usage: bench/scripts/road_bench.py [--quillet build-release/apps/quillet/quillet]
       [--corpus ../shared/corpus] [--modes minimal,clean-html,xhtml] [--timeout 300]
       [--repeat 3] [--quick]

Each tool runs --repeat times per input and mode, in turn; the table gives the shortest
time (a shared machine only ever slows a run down) and the largest peak.

The mode "thorough" is clean-html with the thorough office clean-up (filter
office="thorough"); Tidy runs it as clean-html.
"""
import argparse
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
MB = 1024 * 1024

TIDY_ARGS = {
    "minimal": ["-q", "--force-output", "yes"],
    "clean-html": ["-q", "--force-output", "yes", "--word-2000", "yes", "--clean", "yes"],
    "xhtml": ["-q", "--force-output", "yes", "--word-2000", "yes", "--clean", "yes",
              "-asxhtml"],
}
TIDY_ARGS["thorough"] = TIDY_ARGS["clean-html"]


def options_for(mode):
    """The Options parameter that selects the mode."""
    if mode == "thorough":
        return "Options=<options><filter on-get='clean-html' office='thorough'/></options>"
    return f"Options=<options><filter on-get='{mode}'/></options>"


def run(argv, timeout):
    """Runs argv with its output discarded; returns (seconds, peak MiB) or None on time-out.

    GNU time measures the peak: a child forked from this script would report the
    script's own memory as its high-water mark."""
    with tempfile.NamedTemporaryFile("r") as report:
        with subprocess.Popen(["/usr/bin/time", "-f", "%e %M", "-o", report.name] + argv,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, start_new_session=True) as process:
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                return None
        seconds, kib = report.read().split()[-2:]
    return float(seconds), int(kib) / 1024


def corpus_text(corpus, size):
    """The word corpus concatenated (and repeated) to exactly size bytes."""
    files = sorted((corpus / "word").glob("*"))
    data = b"".join(f.read_bytes() for f in files)
    if size is None:
        return data
    whole = data * (size // len(data) + 1)
    return whole[:size]


def hostile_inputs():
    """(name, bytes) pairs at N and 4N."""
    out = []
    for n in (50_000, 200_000):
        out.append((f"nested div {n}", ("<div>" * n + "x" + "</div>" * n).encode()))
    for n in (25_000, 100_000):
        out.append((f"<p> + unclosed b {n}", ("<p>" + "<b>x" * n).encode()))
    for n in (5_000, 20_000):
        span = '<span style="font-size:12pt;color:red">'
        out.append((f"nested styled span {n}", (span * n + "x").encode()))
    for n in (25_000, 100_000):
        item = "<li><p>x</p></li><font>\n</font>"
        out.append((f"<li><p> items between <font>\\n</font> {n}", (item * n).encode()))
        item = "<li><p>x</p></li><span>\n</span>"
        out.append((f"<li><p> items between <span>\\n</span> {n}", (item * n).encode()))
    for n in (20_000, 80_000):
        out.append((f"nested empty span {n}", ("<span>" * n + "</span>" * n + "x").encode()))
    for n in (500, 2_000):
        items = "".join(f"<p><b>x{i}</i>y</b></p>" for i in range(n))
        out.append((f"<b> around a stray end tag, distinct {n}", items.encode()))
    for n in (12_500, 50_000):
        attrs = " ".join(f"a{i}=v{i}" for i in range(n))
        out.append((f"tag with {n} attributes", f"<p {attrs}>x</p>".encode()))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quillet", default=str(ROOT / "build-release/apps/quillet/quillet"))
    parser.add_argument("--corpus", default=str(ROOT.parent / "shared/corpus"))
    parser.add_argument("--modes", default="minimal,clean-html,xhtml")
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="smaller inputs, no 16 MB")
    args = parser.parse_args()
    corpus = pathlib.Path(args.corpus)
    tidy = shutil.which("tidy")
    modes = args.modes.split(",")

    sizes = [1 * MB, 4 * MB] if args.quick else [1 * MB, 2 * MB, 4 * MB, None, 16 * MB]
    inputs = []
    for size in sizes:
        data = corpus_text(corpus, size)
        label = f"corpus {len(data) / MB:.1f} MB" + (" (all)" if size is None else "")
        inputs.append((label, data))
    inputs += hostile_inputs()

    env = dict(os.environ)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        env.setdefault("QUILLET_REGISTRY", str(pathlib.Path(tmp) / "registry.db"))
        os.environ.update(env)
        for name, data in inputs:
            path = pathlib.Path(tmp) / "input.html"
            path.write_bytes(data)
            for mode in modes:
                qs, ts = [], []
                for _ in range(args.repeat):
                    qs.append(run([args.quillet, "--param", options_for(mode), str(path)],
                                  args.timeout))
                    if tidy:
                        ts.append(run([tidy] + TIDY_ARGS[mode] + [str(path)], args.timeout))
                q, t = best(qs), best(ts)
                rows.append((name, len(data), mode, q, t))
                print(f"{name:32} {mode:10} quillet {fmt(q)}  tidy {fmt(t)}", file=sys.stderr)

    print("| input | bytes | mode | quillet s | quillet MiB | MiB/input MB | tidy s | tidy MiB |"
          " quillet/tidy |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|")
    for name, size, mode, q, t in rows:
        ratio = f"{q[0] / t[0]:.2f}" if q and t else "-"
        per_mb = f"{q[1] / (size / MB):.1f}" if q else "-"
        print(f"| {name} | {size} | {mode} | {cell(q, 0, '.2f')} | {cell(q, 1, '.0f')} | "
              f"{per_mb} | {cell(t, 0, '.2f')} | {cell(t, 1, '.0f')} | {ratio} |")


def best(results):
    """The shortest time and the largest peak of the runs; None when one timed out."""
    if not results or any(r is None for r in results):
        return None
    return min(r[0] for r in results), max(r[1] for r in results)


def cell(result, index, pattern):
    return "timeout" if result is None else format(result[index], pattern)


def fmt(result):
    return "timeout" if result is None else f"{result[0]:.2f} s {result[1]:.0f} MiB"


if __name__ == "__main__":
    main()

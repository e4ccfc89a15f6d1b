#!/usr/bin/env python3
"""Converts every file of the shared corpus in every output mode, with the office question
answered yes and no, one quillet process per file, and either saves the results to a folder
or compares them byte for byte with a folder saved before (a change meant to keep the
output must leave every file equal).

usage: bench/scripts/corpus_outputs.py save|compare DIR
       [--quillet build-release/apps/quillet/quillet] [--corpus ../shared/corpus] [--jobs 2]
       [--arg=--office --arg=thorough] [--arg=--page-url --arg=http://example.com/doc/page.html]
"""
import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
MODES = ("minimal", "clean-html", "xhtml")
OFFICE = ("yes", "no")


def convert(quillet, extra, source, mode, office, env):
    """The bytes quillet writes for source (its exit status and error text on failure)."""
    result = subprocess.run([quillet, *extra, "--clean-office", office, "--mode", mode,
                             str(source)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, env=env, check=False)
    if result.returncode != 0:
        return b"exit %d\n" % result.returncode + result.stdout + result.stderr
    return result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("action", choices=("save", "compare"))
    parser.add_argument("folder")
    parser.add_argument("--quillet", default=str(ROOT / "build-release/apps/quillet/quillet"))
    parser.add_argument("--corpus", default=str(ROOT.parent / "shared/corpus"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--arg", action="append", default=[],
                        help="an extra quillet argument for every conversion (repeatable)")
    args = parser.parse_args()

    corpus = pathlib.Path(args.corpus).resolve()
    files = sorted(p for p in corpus.rglob("*") if p.is_file())
    folder = pathlib.Path(args.folder)
    quillet = os.path.abspath(args.quillet)
    jobs = [(f, m, o) for f in files for m in MODES for o in OFFICE]

    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, QUILLET_REGISTRY=str(pathlib.Path(work) / "registry.db"))
        convert(quillet, args.arg, files[0], "minimal", "no", env)  # registers the control once
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            outputs = pool.map(lambda job: convert(quillet, args.arg, *job, env), jobs)
            differing = []
            for (source, mode, office), output in zip(jobs, outputs):
                name = folder / mode / f"office-{office}" / source.relative_to(corpus)
                if args.action == "save":
                    name.parent.mkdir(parents=True, exist_ok=True)
                    name.write_bytes(output)
                elif not name.is_file() or name.read_bytes() != output:
                    differing.append(str(name.relative_to(folder)))

    print(f"{len(files)} files x {len(MODES)} modes x office yes/no = {len(jobs)} outputs",
          end="")
    if args.action == "save":
        print(f" saved to {folder}")
        return
    print(f": {len(jobs) - len(differing)} equal, {len(differing)} differ")
    for name in differing:
        print(f"  {name}")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()

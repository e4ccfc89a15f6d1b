#!/usr/bin/env python3
"""Seeded random documents whose attribute values and text hold escaped markup, quotes and
script-like text go through quillet in every output mode; a browser-grade parser
(html5lib) reads input and output, which must hold the same elements with the same
attributes, no script the input did not have, and no address of the program's own.

usage: markup_random_test.py --quillet PATH [--count 300] [--seed 1]
"""
import argparse
import collections
import os
import pathlib
import random
import subprocess
import sys
import tempfile

import html5lib

MODES = ("minimal", "clean-html", "xhtml")
VALUE_PIECES = (
    "plain", "two words", "&lt;script&gt;top.pwned=1&lt;/script&gt;", "<script>x()</script>",
    "&lt;!-- c --&gt;", "<!--", "-->", "&quot;", "'", "&#39;", ">", "<", "&gt;", "&lt;b&gt;",
    "<b>", "</p>", "<img src=y.gif onerror=alert(1)>", "&lt;DIV id=&quot;Safe Tag&quot;&gt;",
    "</COMMENT></DIV>", "<COMMENT>", "&amp;", "&amp;lt;", "a=b", " class=MsoNormal",
    "<o:p></o:p>", "<IMG src=z.gif>", "<FONT face=x>", "&nbsp;",
)
TEXT_PIECES = (
    "text", "more text", "&lt;script&gt;alert(1)&lt;/script&gt;", "&lt;!-- x --&gt;",
    "&lt;img src=x onerror=y&gt;", "&quot;q&quot;", "'s", "&amp;lt;", "a &gt; b",
    "&lt;/p&gt;&lt;p&gt;", "&lt;DIV id=\"Safe Tag\"&gt;&amp;nbsp;&lt;COMMENT&gt;",
)


def value(rng):
    return "".join(rng.choice(VALUE_PIECES) for _ in range(rng.randint(1, 4)))


def attribute(rng, name, written=None):
    """name="value" or name='value', the value escaped as its quote needs."""
    text = written if written is not None else value(rng)
    if rng.random() < 0.5:
        return '%s="%s"' % (name, text.replace('"', "&quot;"))
    return "%s='%s'" % (name, text.replace("'", "&#39;"))


def attributes(rng, names):
    chosen = rng.sample(names, rng.randint(1, len(names)))
    return " ".join(attribute(rng, n) for n in chosen)


def inline(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return rng.choice(TEXT_PIECES)
    if kind == 1:
        href = rng.choice(("x.html", "page.html?a=1&amp;b=&lt;c&gt;", "#top"))
        return "<a %s %s>%s</a>" % (attribute(rng, "href", href), attributes(rng, ["title"]),
                                    rng.choice(TEXT_PIECES))
    if kind == 2:
        src = rng.choice(("x.gif", "pics/y.png", "p q.gif", "z.gif?a=&lt;b&gt;"))
        return "<img %s %s>" % (attribute(rng, "src", src), attributes(rng, ["alt", "title"]))
    return "<b %s>%s</b>" % (attributes(rng, ["title", "class"]), rng.choice(TEXT_PIECES))


def document(rng):
    blocks = []
    for _ in range(rng.randint(1, 4)):
        tag = rng.choice(("p", "div"))
        content = " ".join(inline(rng) for _ in range(rng.randint(1, 4)))
        blocks.append("<%s %s>%s</%s>" % (tag, attributes(rng, ["title", "class", "lang"]),
                                          content, tag))
    return "\n".join(blocks)


def elements(html):
    """The multiset of the body's elements: name and sorted attributes."""
    body = html5lib.parse(html, namespaceHTMLElements=False).find("body")
    found = collections.Counter()
    for e in body.iter():
        if e is body or not isinstance(e.tag, str):
            continue
        found[(e.tag.lower(), tuple(sorted(e.attrib.items())))] += 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillet", required=True)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        env = dict(os.environ, QUILLET_REGISTRY=str(work / "registry.db"))
        sources = work / "in"
        sources.mkdir()
        inputs = {}
        for i in range(args.count):
            name = "doc%04d.html" % i
            inputs[name] = document(rng)
            (sources / name).write_text(inputs[name], encoding="utf-8")
        for mode in MODES:
            out = work / mode
            run = subprocess.run([args.quillet, "--mode", mode, "-r", "--jobs", "2", "--out-dir",
                                  str(out), str(sources)], env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, check=False, text=True)
            if run.returncode != 0:
                failures.append("%s: quillet exit %d\n%s" % (mode, run.returncode, run.stderr))
                continue
            for name, source in inputs.items():
                written = (out / name).read_text(encoding="utf-8")
                expected, got = elements(source), elements(written)
                problems = []
                if got != expected:
                    problems.append("elements differ: missing %s, added %s"
                                    % (dict(expected - got), dict(got - expected)))
                scripts = lambda found: sum(n for (tag, _), n in found.items() if tag == "script")
                if scripts(got) > scripts(expected):
                    problems.append("a script the input did not have")
                if "file:" in written:
                    problems.append("the program's folder in an address")
                if problems:
                    failures.append("%s %s:\n  in:  %s\n  out: %s\n  %s"
                                    % (mode, name, source, written, "\n  ".join(problems)))
    for failure in failures[:10]:
        print(failure)
    print("%d documents x %d modes: %d failures" % (args.count, len(MODES), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

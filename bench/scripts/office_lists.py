#!/usr/bin/python3
"""Checks that the thorough office clean-up gives Word's lists the shape the person saw.

For every HTML file with Word list paragraphs ("mso-list:lN levelM") under the folders
given, derives the expected list skeleton from the capture itself (the level of each
paragraph is its nesting depth, its marker text tells the kind and number, the document's
@list definitions settle letters that read either way, hidden paragraphs are not seen) and
compares it with the skeleton of quillet's thorough-mode output: lists in document order,
their kind, type, start, item count, item values and nesting. Prints the failures and the
count of matching captures.

usage: bench/scripts/office_lists.py FOLDER... [--quillet build/apps/quillet/quillet]
       [--glob 'ck4-pfw-*'] [--outputs DIR] [--verbose]

--outputs reads the outputs from a folder instead (a file of the same name for each
capture), such as corpus_outputs.py saves with --arg=--office --arg=thorough:
  bench/scripts/office_lists.py ../shared/corpus/word --outputs SAVED/clean-html/office-yes/word
"""
import argparse
import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:  # a Python outside the system one: use the system's package
    sys.path.append("/usr/lib/python3/dist-packages")
    import html5lib

ROOT = pathlib.Path(__file__).resolve().parents[2]
BLANKS = " \t\r\n\f\u00a0\u200b"
MSO_LIST = re.compile(r"mso-list\s*:\s*(l\d+)\s+level(\d+)(?:\s+(lfo\d+))?", re.I)
LIST_DEFINITION = re.compile(r"@list\s+(l\d+):level(\d+)\s*\{([^}]*)\}", re.I)
BULLET_LETTERS = set("olnquvwxz")


def is_comment(node):
    return not isinstance(node.tag, str)


def tag(node):
    return node.tag.lower() if isinstance(node.tag, str) else ""


def style_of(node):
    return node.get("style", "") or ""


def hidden(node):
    return re.search(r"display\s*:\s*none", style_of(node), re.I) is not None


def text_of(node):
    parts = [node.text or ""] if not is_comment(node) else []
    for child in node:
        parts.append(text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)


def roman_value(letters):
    values = {"i": 1, "v": 5, "x": 10, "l": 50, "c": 100, "d": 500, "m": 1000}
    digits = [values.get(c) for c in letters.lower()]
    if not digits or None in digits:
        return None
    total = 0
    for n, value in enumerate(digits):
        following = digits[n + 1] if n + 1 < len(digits) else 0
        total += -value if following > value else value
    return total if total > 0 else None


def read_marker(text, number_format, previous_type):
    """(kind, type, number, several parts) of a marker text: ('ul', None, None, False),
    ('ol', '1', 3, False), or ('ol', '1', 2, True) for "1.2." (which no value can show)."""
    if number_format == "bullet":
        return ("ul", None, None, False)
    s = text.strip(BLANKS)
    punctuated = False
    if s.startswith("("):
        s, punctuated = s[1:], True
    if s.endswith((".", ")")):
        s, punctuated = s[:-1], True
    if re.fullmatch(r"\d+(\.\d+)*", s):
        return ("ol", "1", int(s.split(".")[-1]), "." in s)
    if not re.fullmatch(r"[a-z]+|[A-Z]+", s):
        return ("ul", None, None, False)
    if not punctuated and (len(s) != 1 or s in BULLET_LETTERS):
        return ("ul", None, None, False)
    lower = s.islower()
    roman = roman_value(s)
    if number_format in ("roman-lower", "roman-upper"):
        as_roman = True
    elif number_format in ("alpha-lower", "alpha-upper"):
        as_roman = False
    elif previous_type:
        as_roman = previous_type in "iI"
    else:
        as_roman = s[0] in "iI" or (len(s) > 1 and len(set(s)) > 1)
    if roman and as_roman:
        return ("ol", "i" if lower else "I", roman, False)
    return ("ol", "a" if lower else "A", (len(s) - 1) * 26 + ord(s[0].lower()) - 96, False)


class Capture:
    """The expected skeleton of one capture."""

    def __init__(self, document):
        self.formats = {}
        for style in document.iter("style"):
            for name, level, body in LIST_DEFINITION.findall(text_of(style)):
                found = re.search(r"mso-level-number-format\s*:\s*([\w-]+)", body, re.I)
                self.formats[(name.lower(), int(level))] = found.group(1).lower() if found else None
        self.types = {}  # (list, level) → the type its items had so far
        self.paragraphs = 0

    def marker_text(self, paragraph):
        """The text of the paragraph's marker: a "supportLists" block or an Ignore span."""
        inside = []  # None when not in a supportLists block

        def walk(node):
            for child in node:
                if is_comment(child):
                    body = (child.text or "").strip().lower()
                    if "supportlists" in body and body.startswith("[if"):
                        inside.append("")
                    elif body.startswith("[endif") and inside:
                        return True
                else:
                    if not inside and re.search(r"mso-list\s*:\s*ignore", style_of(child), re.I):
                        inside.append(text_of(child))
                        return True
                    if inside:
                        inside[-1] += text_of(child)
                    elif walk(child):
                        return True
                if inside:
                    inside[-1] += child.tail or ""
            return False

        walk(paragraph)
        return inside[0] if inside else None

    def item(self, paragraph, found, native=None):
        name, level, lfo = found.group(1).lower(), int(found.group(2)), (found.group(3) or "")
        self.paragraphs += 1
        marker = self.marker_text(paragraph)
        key = (name, level)
        follows = False  # a native item's number follows the item before it in its list
        if marker is None and native is not None:
            kind, kind_type, number = native
            follows, multipart = True, False
        else:
            kind, kind_type, number, multipart = read_marker(marker or "", self.formats.get(key),
                                                  self.types.get(key))
        if kind == "ol":
            self.types[key] = kind_type
        return {"id": name + " " + lfo.lower(), "level": level, "kind": kind,
                "type": kind_type, "number": number, "follows": follows, "multipart": multipart,
                "hidden": hidden(paragraph)}

    def skeleton(self, root):
        lists = []
        self.collect(root, lists)
        return lists

    def collect(self, parent, lists):
        run = []

        def end_run():
            if run:
                lists.extend(build(run))
                run.clear()

        children = list(parent)
        if parent.text and parent.text.strip(BLANKS.replace("\u00a0", "")):
            end_run()
        for child in children:
            if is_comment(child):
                pass
            elif tag(child) in ("ul", "ol") and has_list_paragraph(child):
                self.native_items(child, 1, run)
            elif (found := MSO_LIST.search(style_of(child))) and tag(child) != "li":
                run.append(self.item(child, found))
            elif tag(child) in ("ul", "ol"):
                end_run()
                lists.append(describe(child))
            elif tag(child) in ("script", "head", "style", "title", "meta", "link"):
                pass
            elif is_blank(child):
                pass
            else:
                end_run()
                self.collect(child, lists)
            if child.tail and child.tail.strip(BLANKS.replace("\u00a0", "")):
                end_run()
        end_run()

    def native_items(self, native, depth, run):
        """Items of a list the browser already wrote as UL/OL around Word's paragraphs: each
        LI is an item of the list, at the level its paragraph gives (or its depth); lists
        nested in it, or written straight into the list, come after it one level deeper."""
        kind = (tag(native), native_type(native) if tag(native) == "ol" else None,
                int(native.get("start") or 1) if tag(native) == "ol" else None)
        for child in native:
            if tag(child) in ("ul", "ol"):
                self.native_items(child, depth + 1, run)
                continue
            if tag(child) != "li":
                continue
            paragraph = next((p for p in child.iter() if isinstance(p.tag, str) and
                              MSO_LIST.search(style_of(p))), None)
            if paragraph is None or tag(paragraph) in ("ul", "ol"):
                paragraph = child
            found = MSO_LIST.search(style_of(paragraph)) or MSO_LIST.search(
                f"mso-list:l999999 level{depth}")
            run.append(self.item(paragraph, found, native=kind))
            for sub in child:
                if tag(sub) in ("ul", "ol"):
                    self.native_items(sub, depth + 1, run)


def is_blank(node):
    """An inline element that shows nothing: only white space (a no-break space shows)."""
    if tag(node) not in ("font", "span", "o:p", "b", "i", "u"):
        return False
    if any(tag(n) in ("img", "br", "table", "hr", "input", "object", "embed", "iframe")
           for n in node.iter()):
        return False
    return not text_of(node).strip(" \t\r\n\f")


def native_type(native):
    """The numbering type of a UL/OL as the browser wrote it."""
    found = re.search(r"list-style-type\s*:\s*([\w-]+)", style_of(native), re.I)
    styles = {"lower-alpha": "a", "upper-alpha": "A", "lower-roman": "i", "upper-roman": "I",
              "lower-latin": "a", "upper-latin": "A"}
    if found and found.group(1).lower() in styles:
        return styles[found.group(1).lower()]
    return native.get("type", "1")


def has_list_paragraph(node):
    return any(isinstance(n.tag, str) and MSO_LIST.search(style_of(n)) for n in node.iter())


def build(run):
    """The lists a run of list items shows: deeper levels nest in the item before."""
    top = []
    stack = []  # [level, list, id, last number, last number shown]
    for item in run:
        while stack and stack[-1][0] > item["level"]:
            stack.pop()
        top_list = stack[-1] if stack else None
        if top_list and top_list[0] == item["level"] and (
                top_list[2] != item["id"] or top_list[1]["tag"] != item["kind"]):
            stack.pop()
            top_list = stack[-1] if stack else None
        opens = not top_list or top_list[0] < item["level"]
        if item["follows"] and not opens and top_list[3] is not None:
            item["number"] = top_list[3] + 1
        if item["hidden"]:
            if not opens and item["kind"] == "ol":
                top_list[3] = item["number"]
            continue
        if opens:
            new = {"tag": item["kind"], "type": item["type"] or "1",
                   "start": item["number"] if item["kind"] == "ol" else 1, "items": []}
            if top_list:
                top_list[1]["items"][-1]["lists"].append(new)
            else:
                top.append(new)
            stack.append([item["level"], new, item["id"], None, None])
            top_list = stack[-1]
        value = None
        if item["kind"] == "ol":
            shown = top_list[4]
            if shown is not None and not item["multipart"] and item["number"] != shown + 1:
                value = item["number"]
            top_list[3] = top_list[4] = item["number"]
        top_list[1]["items"].append({"value": value, "lists": []})
    return top


def describe(node):
    """The skeleton of a UL/OL element of the output."""
    kind = tag(node)
    result = {"tag": kind, "type": (node.get("type") or "1") if kind == "ol" else "1",
              "start": int(node.get("start") or 1) if kind == "ol" else 1, "items": []}
    for li in node:
        if tag(li) != "li" or hidden(li):
            continue
        value = li.get("value")
        result["items"].append({"value": int(value) if value else None,
                                "lists": nested_lists(li)})
    return result


def nested_lists(node):
    found = []
    for child in node:
        if tag(child) in ("ul", "ol"):
            found.append(describe(child))
        elif isinstance(child.tag, str):
            found.extend(nested_lists(child))
    return found


def render(lists):
    out = []
    for l in lists:
        head = l["tag"]
        if l["tag"] == "ol":
            if l["type"] != "1":
                head += ":" + l["type"]
            if l["start"] != 1:
                head += "@" + str(l["start"])
        items = []
        for item in l["items"]:
            text = "li" if item["value"] is None else f"li={item['value']}"
            if item["lists"]:
                text += "{" + render(item["lists"]) + "}"
            items.append(text)
        out.append(head + "[" + " ".join(items) + "]")
    return " ".join(out)


def parse(data):
    try:  # quillet reads UTF-8 unless the file says otherwise
        data = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        pass
    return html5lib.parse(data, treebuilder="etree", namespaceHTMLElements=False)


def check(quillet, source, env, outputs=None):
    data = source.read_bytes()
    document = parse(data)
    body = document.find("body")
    capture = Capture(document)
    expected = render(capture.skeleton(body if body is not None else document))
    if capture.paragraphs == 0:
        return None
    if outputs:
        output = parse((pathlib.Path(outputs) / source.name).read_bytes())
    else:
        result = subprocess.run([quillet, "--office", "thorough", "--clean-office", "yes",
                                 str(source)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, env=env, check=False)
        if result.returncode != 0:
            return (expected, f"exit {result.returncode}")
        output = parse(result.stdout)
    lists = []
    for node in output.iter():
        if tag(node) in ("ul", "ol"):
            lists.append(node)
    inner = {id(sub) for l in lists for sub in l.iter() if sub is not l and tag(sub) in ("ul", "ol")}
    got = render([describe(l) for l in lists if id(l) not in inner])
    return (expected, got)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--quillet", default=str(ROOT / "build/apps/quillet/quillet"))
    parser.add_argument("--glob", default="*", help="only the files whose name matches")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--outputs", help="a folder of saved outputs to check instead")
    parser.add_argument("--verbose", action="store_true", help="print every capture")
    args = parser.parse_args()

    files = sorted({p.resolve() for folder in args.folders
                    for p in pathlib.Path(folder).rglob(args.glob)
                    if p.is_file() and p.suffix.lower() in (".htm", ".html")})
    quillet = os.path.abspath(args.quillet)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, QUILLET_REGISTRY=str(pathlib.Path(work) / "registry.db"))
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda f: check(quillet, f, env, args.outputs), files))
    checked = failures = 0
    for source, result in zip(files, results):
        if result is None:
            continue
        checked += 1
        expected, got = result
        if expected != got:
            failures += 1
            print(f"FAIL {source.name}\n  expected {expected}\n  got      {got}")
        elif args.verbose:
            print(f"ok   {source.name}\n  {expected}")
    print(f"{checked - failures} of {checked} captures with Word lists give the lists "
          f"the person saw")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes Qt Designer forms (.ui) as Designer writes them: one element a line, each level indented
by one blank, a leaf's text on its own element's line. A form kept so reads as a diff when one
widget changes. With --check it changes nothing and exits 1, naming each form not so written."""
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr


def element_lines(el, depth, out):
    pad = " " * depth
    if el.tag is ET.Comment:
        out.append(f"{pad}<!--{el.text}-->")
        return
    attrs = "".join(f" {k}={quoteattr(v)}" for k, v in el.attrib.items())
    children = list(el)
    if not children:
        text = el.text or ""
        if text:
            out.append(f"{pad}<{el.tag}{attrs}>{escape(text)}</{el.tag}>")
        else:
            out.append(f"{pad}<{el.tag}{attrs}/>")
        return
    if el.text and el.text.strip():
        raise ValueError(f"<{el.tag}> holds both text and elements")
    out.append(f"{pad}<{el.tag}{attrs}>")
    for child in children:
        element_lines(child, depth + 1, out)
        if child.tail and child.tail.strip():
            raise ValueError(f"text after <{child.tag}>")
    out.append(f"{pad}</{el.tag}>")


def formatted(path):
    # Comments are kept: Designer writes none, but a hand-written note must not vanish.
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.parse(path, parser).getroot()
    out = ['<?xml version="1.0" encoding="UTF-8"?>']
    element_lines(root, 0, out)
    return "\n".join(out) + "\n"


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if a != "--check"]
    bad = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            old = f.read()
        try:
            new = formatted(path)
        except (ET.ParseError, ValueError) as e:
            print(f"{path}: cannot be read as a form: {e}", file=sys.stderr)
            return 2
        if new != old:
            if check:
                bad.append(path)
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(new)
    for path in bad:
        print(f"not formatted (run scripts/format): {path}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

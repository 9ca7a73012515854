#!/usr/bin/env python3
"""Modern Chinese prose for the reader's benchmarks, from Debian's
manpages-zh (the simplified-Chinese manual pages): the text of each page,
its roff requests and escapes left out, pages in name order.

Usage: bench/prose.py OUT [BYTES]   (BYTES: stop once the text is that long)
"""

import glob
import gzip
import re
import sys

MAN = "/usr/share/man/zh_CN"
ESCAPE = re.compile(r"\\f(\[[^\]]*\]|\(..|.)|\\\(..|\\\[[^\]]*\]|\\s[-+]?\d+|\\[&|^%:ce\-!]|\\\*(\(..|.)")
HAN = re.compile("[\u4e00-\u9fa5]")


def page_text(path):
    try:
        raw = gzip.open(path).read().decode("utf-8")
    except (OSError, UnicodeDecodeError):
        return ""
    out = []
    for line in raw.split("\n"):
        if line.startswith((".", "'")):
            # Requests: keep the words of headings and font requests.
            m = re.match(r"[.'](SH|SS|B|I|BI|IB|BR|RB|IR|RI|TP|IP)\s+(.*)", line)
            if not m:
                continue
            line = m.group(2).replace('"', "")
        line = ESCAPE.sub("", line).replace("\\\\", "\\").strip()
        if HAN.search(line):
            out.append(line)
    return "\n".join(out)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else None
    pages = sorted(glob.glob(MAN + "/man*/*.gz"))
    if not pages:
        print("bench/prose.py: no pages in " + MAN + " (install Debian package 'manpages-zh')", file=sys.stderr)
        return 2
    text = ""
    for p in pages:
        t = page_text(p)
        if t:
            text += t + "\n"
        if limit and len(text.encode("utf-8")) >= limit:
            break
    data = text.encode("utf-8")
    if limit:
        data = data[:limit].decode("utf-8", "ignore").encode("utf-8")
    with open(sys.argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

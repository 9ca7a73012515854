"""Stroke-order table for Tavrel: table/strokes.dat and table/ARPHICPL.TXT.

Reads the outlines and medians of the GB2312 hanzi from npm hanzi-writer-data
2.0.1 and writes them in a compact binary form (layout in table/README.md).
The data is under the Arphic Public License, so the output is a modified copy:
it carries a notice of the change, and the licence goes beside it unaltered.
Used by tools/make-tables; Python 3 standard library only.
"""

import json
import re
import struct
import tarfile

from sources import npm_package

PKG = "hanzi-writer-data@2.0.1"
TGZ = "hanzi-writer-data-2.0.1.tgz"
TGZ_SHA256 = "72baf3d82b114e60d6e40ea05f24d2262a05cd39d544e2f322ba2fceb7beff15"
LICENCE_MEMBER = "package/ARPHICPL.TXT"
OUT_NAME = "strokes.dat"
LICENCE_NAME = "ARPHICPL.TXT"
MAGIC = "Tavrel strokes 1\n"
# The day the conversion below last changed; not the day of a run, so that
# two runs give the same bytes.
CHANGED = "2026-12-13"
NOTICE = (
    MAGIC +
    "This file is a modified copy of the character data of the npm package\n"
    "hanzi-writer-data 2.0.1 (David Chanin), which comes from the Make Me a\n"
    "Hanzi project (Shaunak Kishore), extracted from fonts by Arphic\n"
    "Technology Co., Ltd. (Copyright (C) 1999). It is distributed under the\n"
    "Arphic Public License: see ARPHICPL.TXT beside this file.\n"
    f"Changed on {CHANGED} by Tavrel's tools/make_strokes.py: only the 6763\n"
    "GB2312 hanzi are kept; the radStrokes lists are dropped; the SVG outline\n"
    "paths and the medians are re-encoded as binary records (command letters\n"
    "and delta-coded integer points, medians in quarter units) behind an\n"
    "index by code point. The shapes themselves are unchanged.\n"
)
COMMANDS = {"M": 1, "L": 1, "Q": 2, "C": 3, "Z": 0}
TOKEN_RE = re.compile(r"[MLQCZ]|-?\d+")


class StrokeError(Exception):
    pass


def fetch(cache):
    return npm_package(PKG, TGZ, TGZ_SHA256, cache, StrokeError)


def read_package(tgz, chars):
    """({char: {"strokes": [...], "medians": [...]}}, licence bytes)."""
    wanted = {f"package/{c}.json": c for c in chars}
    data, licence = {}, None
    # One pass: a gzip tar has no random access.
    with tarfile.open(tgz, "r:gz") as tf:
        for m in tf:
            if m.name == LICENCE_MEMBER:
                licence = tf.extractfile(m).read()
            elif m.name in wanted:
                data[wanted[m.name]] = json.load(tf.extractfile(m))
    missing = [c for c in chars if c not in data]
    if missing:
        raise StrokeError(f"{tgz}: no stroke data for {''.join(missing[:20])}")
    if licence is None:
        raise StrokeError(f"{tgz}: no {LICENCE_MEMBER}")
    return data, licence


def varint(n, out):
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)


def signed(n, out):
    varint((n << 1) if n >= 0 else ((-n << 1) - 1), out)


def quarters(v):
    q = v * 4
    if q != int(q):
        raise StrokeError(f"median coordinate {v} is not a multiple of 1/4")
    return int(q)


def points(pts, out):
    """Median points, in quarter units: a few medians hold .25 steps."""
    px = py = 0
    for x, y in pts:
        x, y = quarters(x), quarters(y)
        signed(x - px, out)
        signed(y - py, out)
        px, py = x, y


def encode_char(ch, d):
    strokes, medians = d["strokes"], d["medians"]
    if not strokes or len(strokes) != len(medians):
        raise StrokeError(f"{ch}: {len(strokes)} outlines, {len(medians)} medians")
    out = bytearray()
    varint(len(strokes), out)
    for path, median in zip(strokes, medians):
        tokens = TOKEN_RE.findall(path)
        if "".join(tokens) != re.sub(r"\s+", "", path):
            raise StrokeError(f"{ch}: unexpected SVG path {path[:40]!r}")
        cmds = []
        i = 0
        while i < len(tokens):
            c = tokens[i]
            n = COMMANDS.get(c)
            if n is None:
                raise StrokeError(f"{ch}: number where a command belongs in {path[:40]!r}")
            nums = tokens[i + 1:i + 1 + 2 * n]
            if len(nums) != 2 * n or any(t in COMMANDS for t in nums):
                raise StrokeError(f"{ch}: command {c} short of points in {path[:40]!r}")
            cmds.append((c, [(int(nums[k]), int(nums[k + 1])) for k in range(0, 2 * n, 2)]))
            i += 1 + 2 * n
        varint(len(cmds), out)
        px = py = 0
        for c, pts in cmds:
            out.append(ord(c))
            for x, y in pts:
                signed(x - px, out)
                signed(y - py, out)
                px, py = x, y
        varint(len(median), out)
        points([tuple(p) for p in median], out)
    return bytes(out)


def tables(cache, hanzi):
    """hanzi: (gb code, char) for the 6763 GB2312 hanzi; returns
    {file name: bytes} for the stroke file and its licence."""
    chars = sorted((ch for _, ch in hanzi), key=ord)
    data, licence = read_package(fetch(cache), chars)
    head = NOTICE.encode("ascii") + b"\0"
    index_size = 4 + 8 * len(chars) + 4
    records = []
    offset = len(head) + index_size
    index = bytearray(struct.pack("<I", len(chars)))
    for ch in chars:
        rec = encode_char(ch, data[ch])
        index += struct.pack("<II", ord(ch), offset)
        records.append(rec)
        offset += len(rec)
    index += struct.pack("<I", offset)
    blob = head + bytes(index) + b"".join(records)
    strokes = sum(len(data[c]["strokes"]) for c in chars)
    print(f"{OUT_NAME}: {len(chars)} characters, {strokes} strokes, {len(blob)} bytes")
    return {OUT_NAME: blob, LICENCE_NAME: licence}



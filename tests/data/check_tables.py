#!/usr/bin/env python3
"""Check the committed tables the way the program reads them.

Usage: check_tables.py TABLE_DIR
"""

import bz2
import os
import re
import struct
import sys

SHIFT = 13913
FIELDS = ("gbcode##intuni##utf8uni##big5code##gbcoord##cangjie##english##"
          "fourcorner##totalstrokes##indonesian##wubi##py##equbig5code##"
          "equbig5intuni##gbUCGlyph##equbig5UCglpyh")
DICT_LINES = 31993

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def decode_ucs(path):
    """Split on the plain CR LF units, then undo the shift of every unit."""
    data = open(path, "rb").read()
    if data[:2] != b"\xff\xfe":
        raise ValueError(f"{path}: no FF FE mark")
    units = [data[i] | (data[i + 1] << 8) for i in range(2, len(data), 2)]
    lines, cur = [], []
    i = 0
    while i < len(units):
        if units[i] == 0x000D:
            if i + 1 >= len(units) or units[i + 1] != 0x000A:
                raise ValueError(f"{path}: CR without LF at unit {i}")
            raw = b"".join(((u - SHIFT) & 0xFFFF).to_bytes(2, "little") for u in cur)
            lines.append(raw.decode("utf-16-le"))
            cur = []
            i += 2
        else:
            if units[i] == 0x000A:
                raise ValueError(f"{path}: stray LF at unit {i}")
            cur.append(units[i])
            i += 1
    if cur:
        raise ValueError(f"{path}: last line has no line end")
    return lines


def gb_hanzi():
    return [(lead << 8) | trail for lead in range(0xB0, 0xF8)
            for trail in range(0xA1, 0xFF) if not (lead == 0xD7 and trail >= 0xFA)]


def check_database(d):
    lines = decode_ucs(f"{d}/gbdataenc.txt")
    if lines[0] != FIELDS:
        fail(f"gbdataenc.txt header is {lines[0]!r}")
    rows = [ln.split("##") for ln in lines[1:]]
    if len(rows) != 6763:
        fail(f"gbdataenc.txt has {len(rows)} rows")
    prev = -1
    for r in rows:
        if len(r) != 16:
            fail(f"row with {len(r)} fields: {r[:2]}")
            continue
        code, uni, utf8, _, coord = r[:5]
        wubi, py, glyph, trad, trad_uni = r[10], r[11], r[14], r[15], r[13]
        ch = bytes.fromhex(code).decode("gb2312")
        if not (ch == glyph and int(uni, 16) == ord(ch)
                and utf8 == ch.encode("utf-8").hex().upper()):
            fail(f"{code}: code, code point, UTF-8 and glyph disagree")
        b = bytes.fromhex(code)
        if coord != f"{b[0] - 0xA0:02d}-{b[1] - 0xA0:02d}":
            fail(f"{code}: gbcoord {coord}")
        if ord(ch) <= prev:
            fail(f"{code}: rows not in ascending code point order")
        prev = ord(ch)
        if not re.fullmatch(r"([a-y]{1,4}-)+", wubi):
            fail(f"{code}: wubi {wubi!r}")
        if not re.fullmatch(r"([a-z^]+[1-5]-)+", py):
            fail(f"{code}: py {py!r}")
        if len(trad) != 1 or f"{ord(trad):04X}" != trad_uni:
            fail(f"{code}: traditional form {trad!r} / {trad_uni}")
        if any(ord(c) > 0xFFFF for c in "".join(r)):
            fail(f"{code}: character outside the BMP")
    # The loader reverses wubi and py lists: the full code and main reading
    # must be stored last.
    one = {r[14]: r for r in rows}.get("一")
    if not one or one[11].split("-")[-2] != "yi1" or one[10].split("-")[-2] != "ggll" \
            or one[3] != "A440":
        fail(f"row of 一 is {one}")
    return {r[0]: n for n, r in enumerate(rows, 1)}


def check_index(d, row_of):
    data = open(f"{d}/gbsort.gdx", "rb").read()
    lines = data.decode("ascii").split("\r\n")
    if lines[-1] != "" or "\n" in data.decode("ascii").replace("\r\n", ""):
        fail("gbsort.gdx line ends are not all CR LF")
    want = [f"{k}:{c:04X}:{row_of.get(f'{c:04X}')}:{row_of.get(f'{c:04X}')}"
            for k, c in enumerate(gb_hanzi(), 1)]
    if lines[:-1] != want:
        fail("gbsort.gdx does not map GB2312 order to database rows")


def check_dictionary(d):
    ucs = decode_ucs(f"{d}/cedictenc.ucs")
    gb = open(f"{d}/cedict.gb", "rb").read().split(b"\r\n")
    if gb[-1] != b"" or [g.decode("gb18030") for g in gb[:-1]] != ucs:
        fail("cedict.gb and cedictenc.ucs hold different lines")
    if not ucs[0].startswith(f"CC-CEDICT selection for Tavrel: {DICT_LINES} entries"):
        fail(f"dictionary title is {ucs[0]!r}")
    body = ucs[1:]
    if len(body) != DICT_LINES:
        fail(f"dictionary has {len(body)} lines")
    order = {bytes([c >> 8, c & 0xFF]).decode("gb2312"): n
             for n, c in enumerate(gb_hanzi())}
    last = (-1, 0)
    for line in body:
        m = re.fullmatch(r"(\S+) (\S+) \[[^\]]*\] /.+/", line)
        if not m or m.group(1)[0] not in order:
            fail(f"bad dictionary line {line!r}")
            continue
        # Grouped by first character in GB order; single characters first.
        key = (order[m.group(1)[0]], 0 if len(m.group(1)) == 1 else 1)
        if key < last:
            fail(f"dictionary line out of order: {line!r}")
        last = key


def check_frequency(d):
    lines = open(f"{d}/frequency.txt", "rb").read().decode("utf-8").split("\n")
    want = {bytes([c >> 8, c & 0xFF]).decode("gb2312") for c in gb_hanzi()}
    if lines[-1] != "" or len(lines) - 1 != len(want) or set(lines[:-1]) != want:
        fail("frequency.txt does not list every GB2312 hanzi once, one a line")


def word_headwords(d):
    """The simplified headwords of words.dat's entries."""
    data = open(f"{d}/words.dat", "rb").read()
    if not data.startswith(b"Tavrel words 1\n"):
        raise ValueError("words.dat does not begin with its notice")
    at = data.index(b"\0") + 1
    count, length = struct.unpack_from("<II", data, at)
    lines = data[at + 8:at + 8 + length].decode("utf-8").split("\n")
    if lines[-1] != "" or len(lines) - 1 != count:
        raise ValueError(f"words.dat announces {count} entries but holds {len(lines) - 1}")
    return {ln.split("\t", 1)[0] for ln in lines[:-1]}


def check_first_words(d):
    """A learner's first words (HSK 1 and 2) have their lines in the
    dictionary wherever CC-CEDICT has them."""
    have = word_headwords(d)
    listed = set()
    for line in open(f"{d}/hsk.txt", encoding="utf-8"):
        level, word, _ = line.rstrip("\n").split("\t")
        if int(level) <= 2 and len(word) > 1 and word in have:
            listed.add(word)
    heads = {ln.split(" ", 1)[0] for ln in decode_ucs(f"{d}/cedictenc.ucs")[1:]}
    missing = sorted(listed - heads)
    if missing or "不客气" not in heads:
        fail(f"HSK 1-2 words without a dictionary line: {' '.join(missing) or '不客气'}")


UNIHAN_IRG = "/usr/share/unicode/Unihan_IRGSources.txt.bz2"
CJK_RADICALS = "/usr/share/unicode/CJKRadicals.txt"


def check_radicals(d):
    """Every hanzi once under one radical; where Unicode's files are
    installed, every radical and residual count is kRSUnicode's first value
    and every radical's forms are those of CJKRadicals.txt."""
    lines = open(f"{d}/radicals.txt", "rb").read().decode("utf-8").split("\n")
    if lines[0] != "Tavrel radicals 1" or lines[-1] != "":
        fail("radicals.txt: no 'Tavrel radicals 1' line first, or no line end last")
    forms, placed = {}, {}
    for ln in lines[1:-1]:
        f = ln.split("\t")
        if f[0] == "R" and len(f) == 8:
            forms[int(f[1])] = f[2:]
        elif f[0] == "C" and len(f) == 4:
            for ch in f[3]:
                if ch in placed:
                    fail(f"radicals.txt: {ch} listed twice")
                placed[ch] = f"{f[1]}.{f[2]}"
        elif not ln.startswith("#"):
            fail(f"radicals.txt: odd line {ln!r}")
    if sorted(forms) != list(range(1, 215)):
        fail("radicals.txt does not give radicals 1 to 214, each once")
    want = {bytes([c >> 8, c & 0xFF]).decode("gb2312") for c in gb_hanzi()}
    if set(placed) != want:
        fail("radicals.txt does not place every GB2312 hanzi")
    if os.path.exists(UNIHAN_IRG):
        rs = {}
        with bz2.open(UNIHAN_IRG, "rt", encoding="utf-8") as f:
            for line in f:
                if not line.startswith("U+"):
                    continue
                cp, field, value = line.rstrip("\n").split("\t", 2)
                if field == "kRSUnicode" and chr(int(cp[2:], 16)) in want:
                    rs[chr(int(cp[2:], 16))] = value.split()[0]
        wrong = [c for c in sorted(want) if placed.get(c) != rs.get(c)]
        if wrong:
            fail(f"radicals.txt differs from Unihan kRSUnicode for {len(wrong)} hanzi: "
                 + " ".join(f"{c} {placed.get(c)}/{rs.get(c)}" for c in wrong[:10]))
    else:
        print(f"{UNIHAN_IRG} not found: radicals not compared with Unihan")
    if os.path.exists(CJK_RADICALS):
        for line in open(CJK_RADICALS, encoding="utf-8"):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            num, kangxi, ideograph = (x.strip() for x in line.split(";"))
            n, simplified = int(num.rstrip("'")), num.endswith("'")
            got = forms.get(n, ["", "", ""])
            if simplified and got[2] != chr(int(ideograph, 16)):
                fail(f"radicals.txt: simplified form of {n} is {got[2]!r}")
            if not simplified and got[:2] != [chr(int(kangxi, 16)), chr(int(ideograph, 16))]:
                fail(f"radicals.txt: forms of {n} are {got[:2]}")


def main():
    d = sys.argv[1]
    try:
        row_of = check_database(d)
        check_index(d, row_of)
        check_dictionary(d)
        check_frequency(d)
        check_first_words(d)
        check_radicals(d)
    except (OSError, ValueError) as e:
        fail(str(e))
    print(f"data tables: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Radical table for Tavrel: table/radicals.txt.

For each GB2312 hanzi, its Kangxi radical and residual strokes from Unihan's
kRSUnicode (first value); for the 214 radicals, their forms from
CJKRadicals.txt and EquivalentUnifiedIdeograph.txt, with the side forms
learners know, which those files do not list, from SIDE_FORMS below.
Layout in table/README.md. Used by tools/make-tables; Python 3 standard
library only.
"""

import bz2
import re

OUT_NAME = "radicals.txt"
MAGIC = "Tavrel radicals 1"
RADICALS = 214

# Forms of radicals that CJKRadicals.txt does not give: the shapes a radical
# takes at the side or top of a character, and the forms GB2312 writes where
# the radical's own ideograph is a traditional one.  (radical, form, shown):
# a shown form is what the chart shows for the radical; the others are only
# further ways to type it.
SIDE_FORMS = [
    (9, "亻", True),
    (18, "刂", True),
    (47, "川", True),    # 巛 as learners know it
    (61, "忄", True),
    (63, "户", True),    # GB2312 writes 户, not 戶
    (64, "扌", True),
    (66, "攵", True),
    (85, "氵", True),
    (85, "氺", False),
    (86, "灬", True),
    (87, "爫", True),
    (93, "牜", True),
    (94, "犭", True),
    (96, "王", True),    # 玉 at the side of 玩, 班
    (113, "礻", True),
    (120, "糹", False),
    (122, "罒", True),
    (122, "罓", False),
    (125, "耂", True),
    (129, "肀", False),
    (140, "艹", True),
    (145, "衤", True),
    (146, "西", True),   # GB2312 writes 西; 襾 is rare
    (146, "覀", False),
    (149, "訁", False),
    (157, "\U00027FB7", False),  # 𧾷, the left side of 跑
    (163, "阝", True),   # on the right, 邑: 那, 都
    (163, "⻏", False),
    (167, "釒", False),
    (168, "镸", False),
    (170, "阝", True),   # on the left, 阜: 阳, 院
    (170, "⻖", False),
    (174, "青", True),   # GB2312 writes 青, not 靑
    (184, "飠", False),
]
# A typed form that stands for two radicals: 阝 is 邑 on the right and 阜 on
# the left, and a learner cannot tell which; searching it lists both.
SHARED_FORMS = {"阝"}

# CJK Radicals Supplement and Kangxi Radicals.
RADICAL_BLOCKS = (0x2E80, 0x2FDF)
RS_RE = re.compile(r"^([1-9][0-9]{0,2})('?)\.(-?[0-9]+)$")


class RadicalError(Exception):
    pass


def read_fields(path, fields, wanted):
    """{field: {char: first value}} from a Unihan file, for chars in wanted."""
    out = {f: {} for f in fields}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, field, value = line.rstrip("\n").split("\t", 2)
            if field in out:
                ch = chr(int(cp[2:], 16))
                if ch in wanted:
                    out[field][ch] = value.split()[0]
    return out


def read_cjk_radicals(path):
    """({n: (kangxi form, unified ideograph)}, {n: (supplement form, simplified ideograph)})."""
    full, simplified = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split(";")]
            m = re.fullmatch(r"([1-9][0-9]{0,2})('?)", parts[0]) if len(parts) == 3 else None
            if not m:
                raise RadicalError(f"{path}: odd line {line!r}")
            n = int(m.group(1))
            pair = (chr(int(parts[1], 16)), chr(int(parts[2], 16)))
            (simplified if m.group(2) else full)[n] = pair
    if sorted(full) != list(range(1, RADICALS + 1)):
        raise RadicalError(f"{path}: radicals are not 1 to {RADICALS}, each once")
    return full, simplified


def read_equivalents(path):
    """{radical or stroke character: its equivalent unified ideograph}."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            span, target = (p.strip() for p in line.split(";"))
            first, _, last = span.partition("..")
            for cp in range(int(first, 16), int(last or first, 16) + 1):
                out[chr(cp)] = chr(int(target, 16))
    return out


def tables(hanzi, irg_path, radicals_path, equivalents_path):
    """hanzi: (gb code, char) for the 6763 GB2312 hanzi; returns
    {file name: bytes} for the radical table."""
    chars = [ch for _, ch in hanzi]
    full, simplified = read_cjk_radicals(radicals_path)
    equivalents = read_equivalents(equivalents_path)

    # Every way of writing each radical, the form the chart shows first.
    spellings = {n: [] for n in full}
    shown = {}
    for n, (kangxi, unified) in full.items():
        spellings[n] += [kangxi, unified]
        if n in simplified:
            spellings[n] += list(simplified[n])
    for n, form, is_shown in SIDE_FORMS:
        spellings[n].append(form)
        if is_shown:
            if n in shown:
                raise RadicalError(f"SIDE_FORMS shows two forms of radical {n}")
            shown[n] = form
    for n in full:
        shown.setdefault(n, simplified[n][1] if n in simplified else full[n][1])
    # Radical-block forms (⺡ for 氵) spell what their unified ideograph spells.
    of_form = {}
    for n, forms in spellings.items():
        for c in forms:
            of_form.setdefault(c, set()).add(n)
    for form, unified in sorted(equivalents.items()):
        # Radical-block forms placed above (⻏ ⻖) keep their one radical.
        # Not the CJK Strokes block, and not a form CJKRadicals.txt places.
        if not RADICAL_BLOCKS[0] <= ord(form) <= RADICAL_BLOCKS[1] or form in of_form:
            continue
        for n in sorted(of_form.get(unified, ())):
            spellings[n].append(form)
    owners = {}
    for n, forms in spellings.items():
        for c in forms:
            owners.setdefault(c, set()).add(n)
    for c, ns in owners.items():
        if len(ns) > 1 and c not in SHARED_FORMS:
            raise RadicalError(f"{c} (U+{ord(c):04X}) spells radicals {sorted(ns)}")

    wanted = set(chars) | set(shown.values())
    unihan = read_fields(irg_path, ["kRSUnicode", "kTotalStrokes"], wanted)
    rs, total = unihan["kRSUnicode"], unihan["kTotalStrokes"]
    groups = {}
    for ch in chars:
        if ch not in rs:
            raise RadicalError(f"{ch} has no kRSUnicode")
        m = RS_RE.match(rs[ch])
        if not m:
            raise RadicalError(f"{ch}: odd kRSUnicode {rs[ch]!r}")
        n, mark, residual = int(m.group(1)), m.group(2), int(m.group(3))
        if n not in full or (mark and n not in simplified):
            raise RadicalError(f"{ch}: kRSUnicode {rs[ch]} names no radical of {radicals_path}")
        groups.setdefault((n, mark, residual), []).append(ch)

    lines = [
        MAGIC,
        "# Kangxi radicals and the radical and residual strokes of the GB2312 hanzi,",
        "# made by Tavrel's tools/make_radicals.py from Unicode 15.0.0 data: Unihan",
        "# kRSUnicode and kTotalStrokes, CJKRadicals.txt, EquivalentUnifiedIdeograph.txt",
        "# (Unicode Terms of Use; see README.md). Layout in README.md.",
    ]
    for n in sorted(full):
        kangxi, unified = full[n]
        simple = simplified[n][1] if n in simplified else "-"
        strokes = total.get(shown[n])
        if not strokes:
            raise RadicalError(f"no kTotalStrokes for {shown[n]}, the form shown for radical {n}")
        listed = {kangxi, unified, simple, shown[n]}
        rest = "".join(c for c in spellings[n] if c not in listed)
        lines.append(f"R\t{n}\t{kangxi}\t{unified}\t{simple}\t{shown[n]}\t{strokes}\t{rest}")
    for (n, mark, residual), members in sorted(groups.items()):
        lines.append(f"C\t{n}{mark}\t{residual}\t{''.join(sorted(members))}")
    data = "".join(line + "\n" for line in lines).encode("utf-8")
    print(f"{OUT_NAME}: {len(chars)} characters under {len({k[0] for k in groups})} radicals, "
          f"{len(groups)} groups, {len(data)} bytes")
    return {OUT_NAME: data}

"""Segmentation tables for Tavrel's reader: table/segwords.dat,
table/seghmm.txt and table/tsmap.txt (layouts in table/README.md).

- segwords.dat: jieba's word counts (dict.txt of Debian's python3-jieba,
  MIT), the words the reader can meet: those written with GB2312 hanzi and
  the ASCII that runs of words may hold (AT&T, T恤, C++).
- seghmm.txt: jieba's hidden Markov model for words in no list (its
  finalseg probabilities, same package and licence), the emissions of the
  GB2312 hanzi only.
- tsmap.txt: OpenCC's TSCharacters (Apache 2.0), each traditional character
  and its first simplified candidate, where the character is not itself a
  GB2312 hanzi and the candidate is.

Used by tools/make-tables; Python 3 standard library only.
"""

import ast
import os
import struct

from sources import sha256_file

JIEBA_DIR = "/usr/lib/python3/dist-packages/jieba"
HMM_SOURCES = {
    # name: (path, sha256)
    "start": (JIEBA_DIR + "/finalseg/prob_start.py",
              "14c5706ced5cd3b42eb4873d4b88f7f52a7bdf80fbd767bc4423d361e20c5330"),
    "trans": (JIEBA_DIR + "/finalseg/prob_trans.py",
              "54dfbc252ed71480d4f0cdfdf516ecfbe44efd0f6c3c64b158e7039f2906c91b"),
    "emit": (JIEBA_DIR + "/finalseg/prob_emit.py",
             "27d46b1c9efe4dd148fde8be042a21be40e3562d0c7f1273f9de7abae12ebb8d"),
}
STATES = "BEMS"
# The ASCII that the segmenter keeps inside a run of words, as jieba does.
RUN_ASCII = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+#&._%-")

WORDS_MAGIC = "Tavrel segmentation words 1"
HMM_MAGIC = "Tavrel segmentation model 1"
TSMAP_MAGIC = "Tavrel traditional to simplified 1"


class SegmentError(Exception):
    pass


def check(path, want):
    if not os.path.exists(path):
        raise SegmentError(f"missing source {path} (install Debian package 'python3-jieba')")
    got = sha256_file(path)
    if got != want:
        raise SegmentError(f"source {path} has sha256 {got}, expected {want}; "
                           "a different 'python3-jieba' version would change the tables")
    return path


def read_jieba_words(path):
    """[(word, count)] and the total as jieba itself reads dict.txt: a later
    line of a word replaces its count, while every line adds to the total."""
    counts, total = {}, 0
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            parts = line.strip().split(" ")
            if len(parts) < 2 or not parts[1].isdigit():
                raise SegmentError(f"{path} line {n}: no word and count: {line.strip()!r}")
            counts[parts[0]] = int(parts[1])
            total += int(parts[1])
    return counts, total


def words_table(jieba_path, gb_chars):
    """The words as a trie in breadth-first order: each node's children
    follow one another, ordered by code point, so that the reader takes the
    arrays as they are (layout in table/README.md)."""
    counts, total = read_jieba_words(jieba_path)
    kept = sorted(w for w in counts if all(c in gb_chars or c in RUN_ASCII for c in w))
    root = {}
    for w in kept:
        node = root
        for c in w:
            node = node.setdefault(c, {})
        node[""] = counts[w]
    chars, children, word_counts = [0], [], []
    queue = [root]
    k = 0
    while k < len(queue):
        node = queue[k]
        k += 1
        word_counts.append(node.get("", 0))
        kids = sorted(c for c in node if c)
        children.append(len(kids))
        for c in kids:
            chars.append(ord(c))
            queue.append(node[c])
    n = len(queue)
    if max(children) > 0xFFFF or any(c > 0xFFFF for c in chars):
        raise SegmentError("a node has more than 65535 children or a character beyond U+FFFF")
    data = (WORDS_MAGIC + "\n").encode("ascii")
    data += struct.pack("<QI", total, n)
    data += struct.pack(f"<{n}H", *chars)
    data += struct.pack(f"<{n}H", *children)
    data += struct.pack(f"<{n}I", *word_counts)
    return data, len(kept)


def read_model(name):
    path = check(*HMM_SOURCES[name])
    with open(path, encoding="utf-8") as f:
        text = f.read()
    head, sep, body = text.partition("P=")
    if not sep:
        raise SegmentError(f"{path}: no 'P=' table")
    try:
        return ast.literal_eval(body.strip())
    except (ValueError, SyntaxError) as e:
        raise SegmentError(f"{path}: cannot read the table ({e})")


def hmm_table(gb_chars):
    start, trans, emit = read_model("start"), read_model("trans"), read_model("emit")
    lines = [HMM_MAGIC]
    for s in STATES:
        lines.append(f"start {s} {start[s]!r}")
    for a in STATES:
        for b in STATES:
            if b in trans.get(a, {}):
                lines.append(f"trans {a} {b} {trans[a][b]!r}")
    for s in STATES:
        for c in sorted(emit[s]):
            if c in gb_chars:
                lines.append(f"emit {s} {c} {emit[s][c]!r}")
    return ("\n".join(lines) + "\n").encode("utf-8")


def tsmap_table(ts_map, gb_chars):
    pairs = []
    for t, cands in sorted(ts_map.items()):
        # A character GB2312 writes is read as itself: 著 乾 後 are
        # simplified text too (著名, 乾隆, 皇天后土 beside 後).
        if len(t) == 1 and t not in gb_chars and cands and cands[0] in gb_chars:
            pairs.append(f"{t} {cands[0]}")
    return ("\n".join([TSMAP_MAGIC] + pairs) + "\n").encode("utf-8"), len(pairs)


def tables(jieba_path, ts_map, hanzi, stats):
    """{file name: bytes}; hanzi is [(GB code, char)] of the 6763."""
    gb_chars = {ch for _, ch in hanzi}
    words, stats["segment_words"] = words_table(jieba_path, gb_chars)
    tsmap, stats["tsmap_pairs"] = tsmap_table(ts_map, gb_chars)
    return {"segwords.dat": words, "seghmm.txt": hmm_table(gb_chars), "tsmap.txt": tsmap}

#!/usr/bin/env python3
"""Writes the word ladder's three word files under words/.

Sources (Debian packages, read where they install):
- wamerican (SCOWL, Kevin Atkinson; free to use, copy and distribute with its notice):
  /usr/share/dict/american-english gives every accepted word, words4.json: the four-letter
  words of lower-case letters a-z only (no names, no apostrophes).
- wordnet-base (WordNet 3.0, Princeton University; WordNet 3.0 licence, free to use and
  redistribute with its notice): the glosses give clues.json, and the sense counts tell
  which words are common enough to stand in a ladder.

Ladders are shortest paths between two common words in the graph of words one letter apart,
drawn with a fixed seed so that the file is the same on every run; each is checked (every
step changes exactly one letter, every word is in words4.json) before anything is written.

    apt-get install wamerican wordnet-base
    python3 assets/mindgames/make_words.py
"""
import collections
import json
import random
import re
import string
import sys
from pathlib import Path

DICT = Path("/usr/share/dict/american-english")
WORDNET = Path("/usr/share/wordnet")
OUT = Path(__file__).resolve().parent / "words"
LADDERS = 400
SEED = 48

# Words that a daily puzzle should not put in front of a learner even when WordNet does not
# mark them: kept out of ladders and clues, still accepted when typed.
UNWANTED = {"anal", "anus", "butt", "crap", "damn", "dick", "dyke", "fart", "homo", "jism",
            "jugs", "kike", "nazi", "nude", "oral", "piss", "porn", "rape", "scum", "sexy",
            "slut", "spic", "tits", "turd", "wank", "whore", "wops", "arse", "coon", "gook",
            "pimp", "poop", "puke", "pube", "teat", "boob", "knob", "muff", "shag", "twat",
            "cock", "cunt", "shit", "fuck", "hell", "smut", "drug", "kill", "dead", "gays",
            "lust", "lewd", "nipple"}
MARKED = re.compile(r"\b(vulgar|obscene|offensive|ethnic slur|derogatory|disparaging|"
                    r"slang|sexual|genitals?|penis|vagina|testicles?|copulat\w*)\b", re.I)


def four_letter_words():
    words = set()
    for line in DICT.read_text(encoding="utf-8").splitlines():
        if len(line) == 4 and all(c in string.ascii_lowercase for c in line):
            words.add(line)
    return words


def wordnet():
    """word -> (tagged sense count, [glosses in sense order, most frequent part of speech first])"""
    offsets = collections.defaultdict(list)  # word -> [(tagged, pos, [offset...])]
    for pos in ("noun", "verb", "adj", "adv"):
        for line in (WORDNET / f"index.{pos}").read_text(encoding="latin-1").splitlines():
            if line.startswith(" "):
                continue
            f = line.split()
            lemma, synsets, pointers = f[0], int(f[2]), int(f[3])
            tagged = int(f[5 + pointers])
            offsets[lemma].append((tagged, pos, f[6 + pointers:6 + pointers + synsets]))
    glosses = {}
    for pos in ("noun", "verb", "adj", "adv"):
        text = (WORDNET / f"data.{pos}").read_text(encoding="latin-1")
        for line in text.splitlines():
            if line.startswith(" ") or "|" not in line:
                continue
            glosses[(pos, line[:8])] = line.split("|", 1)[1].strip()
    result = {}
    for lemma, entries in offsets.items():
        entries.sort(key=lambda e: -e[0])
        result[lemma] = (sum(e[0] for e in entries),
                         [glosses[(pos, o)] for _, pos, offs in entries for o in offs if (pos, o) in glosses])
    return result


def clue_of(word, glosses):
    """The first gloss that does not give the word away, without its example sentences."""
    for gloss in glosses:
        gloss = re.sub(r"\([^()]*\)", "", gloss)  # usage notes
        parts = [p.strip() for p in gloss.split(";") if '"' not in p]
        parts = [p for p in parts if not p.lower().startswith(("extended meaning", "especially"))]
        definition = " ".join(parts[0].split()) if parts else ""
        if len(definition.split()) < 2 or re.search(rf"\b{word}", definition, re.I):
            continue
        if len(definition) > 90:
            definition = definition[:87].rsplit(" ", 1)[0] + "…"
        return definition[0].upper() + definition[1:]
    return None


def one_apart(a, b):
    return len(a) == len(b) == 4 and sum(x != y for x, y in zip(a, b)) == 1


def neighbours(words):
    by_pattern = collections.defaultdict(list)
    for w in words:
        for i in range(4):
            by_pattern[w[:i] + "_" + w[i + 1:]].append(w)
    graph = {w: set() for w in words}
    for group in by_pattern.values():
        for a in group:
            graph[a].update(b for b in group if b != a)
    return graph


def shortest_path(graph, start, target):
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        w = queue.popleft()
        if w == target:
            path = []
            while w:
                path.append(w)
                w = previous[w]
            return path[::-1]
        for n in sorted(graph[w]):
            if n not in previous:
                previous[n] = w
                queue.append(n)
    return None


def main():
    words = four_letter_words()
    wn = wordnet()
    clues = {}
    for w in sorted(words):
        tagged, glosses = wn.get(w, (0, []))
        if w in UNWANTED or any(MARKED.search(g) for g in glosses):
            continue
        clue = clue_of(w, glosses)
        if clue:
            clues[w] = clue
    # Common words: in WordNet's sense-tagged texts at least once, and with a clue.
    common = sorted(w for w in clues if wn[w][0] >= 1)
    graph = neighbours(common)

    rng = random.Random(SEED)
    ladders, used = [], set()
    attempts = 0
    while len(ladders) < LADDERS and attempts < 200000:
        attempts += 1
        start, target = rng.sample(common, 2)
        if start in used or target in used or sum(a != b for a, b in zip(start, target)) < 3:
            continue
        path = shortest_path(graph, start, target)
        if not path or not 4 <= len(path) <= 6:
            continue
        ladders.append({"start": start, "target": target, "steps": len(path) - 1, "solution": path})
        used.update((start, target))

    for ladder in ladders:
        path = ladder["solution"]
        assert path[0] == ladder["start"] and path[-1] == ladder["target"]
        assert ladder["steps"] == len(path) - 1 >= 2
        assert all(w in words for w in path), path
        assert all(one_apart(a, b) for a, b in zip(path, path[1:])), path
        assert len(set(path)) == len(path), path
    if len(ladders) < LADDERS:
        sys.exit(f"only {len(ladders)} ladders found")

    OUT.mkdir(exist_ok=True)
    (OUT / "words4.json").write_text(json.dumps(sorted(words), separators=(",", ":")) + "\n")
    (OUT / "ladders.json").write_text(
        "[\n" + ",\n".join(json.dumps(l, separators=(",", ":")) for l in ladders) + "\n]\n")
    (OUT / "clues.json").write_text(json.dumps(clues, ensure_ascii=False, indent=0) + "\n",
                                    encoding="utf-8")
    print(f"{len(words)} words, {len(ladders)} ladders, {len(clues)} clues")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""An all-English-source en->de TM of a million units from the tm-bench data.

Usage: make_million_tm.py OUT.tsv [--tmx OUT.tmx] [--units 1000000] [--seed 1]
Env:   TM_BENCH       the tm-bench harness folder (its make_queries.py edits the variants)
       TM_BENCH_DATA  its data (default /tmp/tm-bench-data): q-de/ and en-{fr,ja}.tsv

Every source is written once (the TM keeps one unit per source sentence), in
this order:
  1. q-de/tm-all.tsv whole, with its ids: every entry the queries come from;
  2. the en->fr and en->ja pairs relabelled en->de (ids f..., j...) whose
     English source is not in yet, the French or Japanese text standing in as
     the target;
  3. until --units: variants (ids v...) of the sources of steps 1-2, one edit
     each as the harness makes its queries (a word changed, inserted or
     deleted, two words changed), carrying the base's target; the bases are
     taken in turn, each kind in turn.
Sources of the held-out pairs never enter (the unseen queries stay unseen),
nor variants of the queries' expected entries (none is made from them, so
their rivals stay few).
Output: id TAB source TAB target, as tm-all.tsv; with --tmx the same units as TMX 1.4.
"""
import argparse
import os
import random
import sys

KINDS = ['word_changed', 'word_inserted', 'word_deleted', 'two_words_changed']


def read_tsv(path, first):
    """(source, target) per line; `first` is the source's column."""
    with open(path, encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if len(cols) > first + 1:
                yield cols[first], cols[first + 1]


def xesc(s):
    return s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('out')
    ap.add_argument('--tmx')
    ap.add_argument('--units', type=int, default=1000000)
    ap.add_argument('--seed', type=int, default=1)
    a = ap.parse_args()
    bench = os.environ.get('TM_BENCH')
    if not bench:
        sys.exit('TM_BENCH: the tm-bench harness folder')
    sys.path.insert(0, bench)
    from make_queries import mutate  # the harness's own edits
    data = os.environ.get('TM_BENCH_DATA', '/tmp/tm-bench-data')
    q = os.path.join(data, 'q-de')

    held = {s for s, _ in read_tsv(os.path.join(q, 'held.tsv'), 1)}
    anchors = {s for s, _ in read_tsv(os.path.join(q, 'queries-all.tsv'), 4)}
    units, sources = [], {}

    def add(uid, src, tgt):
        if src in held or src in sources or '\t' in src or len(units) >= a.units:
            return
        sources[src] = tgt
        units.append((uid, src, tgt))

    with open(os.path.join(q, 'tm-all.tsv'), encoding='utf-8') as f:
        for line in f:
            uid, src, tgt = line.rstrip('\n').split('\t')[:3]
            add(uid, src, tgt)
    for tag, lang in (('f', 'fr'), ('j', 'ja')):
        for n, (src, tgt) in enumerate(read_tsv(os.path.join(data, 'en-%s.tsv' % lang), 0), 1):
            add('%s%06d' % (tag, n), src, tgt)

    rng = random.Random(a.seed)
    vocab = sorted({w for s in sources for w in s.split(' ') if w.isalpha() and len(w) > 2})
    bases = [s for s in sources if s not in anchors]
    n = 0
    while len(units) < a.units and bases:
        src = bases[n % len(bases)]
        var = mutate(KINDS[n % len(KINDS)], src, rng, vocab)
        n += 1
        if var:
            add('v%07d' % n, var, sources[src])
        if n > 8 * a.units:
            break

    with open(a.out, 'w', encoding='utf-8') as f:
        for unit in units:
            f.write('\t'.join(unit) + '\n')
    if a.tmx:
        with open(a.tmx, 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4">\n'
                    '<header creationtool="make_million_tm" creationtoolversion="1" segtype="sentence" '
                    'o-tmf="tsv" adminlang="en" srclang="en" datatype="plaintext"/>\n<body>\n')
            for uid, src, tgt in units:
                f.write('<tu tuid="%s"><tuv xml:lang="en"><seg>%s</seg></tuv><tuv xml:lang="de"><seg>%s</seg></tuv></tu>\n'
                        % (uid, xesc(src), xesc(tgt)))
            f.write('</body>\n</tmx>\n')
    print('%d units in %s' % (len(units), a.out))


if __name__ == '__main__':
    main()

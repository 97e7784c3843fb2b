#!/usr/bin/python3
"""Why the lookup's top hit missed: each miss of an edited query, classified.

A query of a tm-bench set (make_queries.py) is a miss when the lookup's top
hit is neither the TU it was made from nor a source at least as close to
it by characters (Levenshtein, as score.py counts "tie-ok"). Each miss is
looked up once more with a wide candidate list (--maximum WIDE, so that the
fuzzy index is asked for WIDE candidates) and put in one class:

  value-lower   the expected TU is found, and its match value is below the
                value of the TU shown: the comparison prefers the other one
  tie-lost      the same value as the TU shown; the tie went the other way
  not-gathered  a higher value than the TU shown: the right TU was not among
                the candidates of the ordinary lookup
  beyond-wide   not found even among the WIDE candidates (below the fuzzy
                index's threshold, or ranked lower still)

With --tokens QLX_TOKENS (the qlx-tokens program), each miss also shows
where both values come from: the query compared with each source as the
lookup compares them (qlx-tokens LANGUAGE QUERY --against SOURCE): the
penalty sum and token count, and every token that is not aligned with its
status and cost.

Usage: bench/lookup/lookup_misses.py QUERIES.tsv HITS.tsv TM QLX_TM [--minimum 30] [--wide 400] [--kinds a,b]
       [--tokens QLX_TOKENS [--language en]]
       (HITS.tsv: qlx-tm lookup --batch --out of the same queries on TM)
Prints the misses with the values of both TUs, then a count per kind and class.
"""
import argparse
import collections
import re
import subprocess

try:
    from Levenshtein import distance as levenshtein
except ImportError:
    def levenshtein(a, b):
        row = list(range(len(b) + 1))
        for i, ca in enumerate(a, 1):
            diagonal, row[0] = row[0], i
            for j, cb in enumerate(b, 1):
                diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (ca != cb))
        return row[-1]

HIT = re.compile(r'^\d+\. net (-?\d+), raw -?\d+.*\n   source: (.*)$', re.M)


def read_tsv(path):
    with open(path, encoding='utf-8') as f:
        header = f.readline().rstrip('\n').split('\t')
        return [dict(zip(header, line.rstrip('\n').split('\t'))) for line in f]


def norm(s):
    return ' '.join(s.split())


def is_right(query, hit):
    source = norm(hit.get('best_source', ''))
    if source == norm(query['exp_source']):
        return True
    return bool(source) and levenshtein(query['query'], hit['best_source']) <= int(query['exp_dist'])


def classify(query, hit, args):
    out = subprocess.run([args.qlx_tm, 'lookup', args.tm, '--minimum', str(args.minimum), '--maximum',
                          str(args.wide), '--', query['query']], capture_output=True, text=True, check=False).stdout
    expected = [int(value) for value, source in HIT.findall(out) if norm(source) == norm(query['exp_source'])]
    if not expected:
        return 'beyond-wide', None
    shown = int(float(hit.get('score') or 0))
    if expected[0] < shown:
        return 'value-lower', expected[0]
    return ('tie-lost' if expected[0] == shown else 'not-gathered'), expected[0]


def explain(query, source, args):
    """The comparison of the query with a source, cut to what costs."""
    out = subprocess.run([args.tokens, args.language, query, '--against', source], capture_output=True, text=True,
                         check=False).stdout.split('\n')
    costs = [line.strip().replace('\t', ' ') for line in out[1:] if '\t' in line and 'aligned' not in line.split('\t')[-1]]
    return '%s; %s' % (out[0], ', '.join(costs) if costs else 'all aligned')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('queries')
    ap.add_argument('hits')
    ap.add_argument('tm')
    ap.add_argument('qlx_tm')
    ap.add_argument('--minimum', type=int, default=30)
    ap.add_argument('--wide', type=int, default=400)
    ap.add_argument('--kinds', help='only these kinds (comma-separated)')
    ap.add_argument('--tokens', help='the qlx-tokens program: show where both values come from')
    ap.add_argument('--language', default='en', help='the source language, for --tokens')
    args = ap.parse_args()
    kinds = set(args.kinds.split(',')) if args.kinds else None
    counts = collections.Counter()
    for query, hit in zip(read_tsv(args.queries), read_tsv(args.hits)):
        kind = query['kind']
        if kind in ('exact', 'unseen') or (kinds and kind not in kinds) or is_right(query, hit):
            continue
        cls, value = classify(query, hit, args)
        counts[kind, cls] += 1
        print('%s\t%s\n\tquery    %r\n\texpected %r %s\n\tshown    %r %s' %
              (kind, cls, query['query'], query['exp_source'], '-' if value is None else value,
               hit.get('best_source', ''), hit.get('score', '')))
        if args.tokens:
            for label, source in (('expected', query['exp_source']), ('shown', hit.get('best_source', ''))):
                if source:
                    print('\t  %-8s %s' % (label, explain(query['query'], source, args)))
    print()
    for (kind, cls), n in sorted(counts.items()):
        print('%-20s %-13s %3d' % (kind, cls, n))


if __name__ == '__main__':
    main()

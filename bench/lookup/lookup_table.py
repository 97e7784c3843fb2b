#!/usr/bin/python3
"""The table of lookup_beside_peers.sh: one row per load and program.

Usage: lookup_table.py RUNS LOAD...
Reads RUNS/<program>-<load>.tsv (per query: ... score n_matches ms),
.time (/usr/bin/time -v) and .score.json (score.py), and RUNS/import-<load>.*.
"""
import json
import os
import re
import sys

KINDS = ['word_changed', 'word_inserted', 'word_deleted', 'two_words_changed', 'word_order_swapped',
         'number_changed', 'case_changed', 'punct_changed']
SHORT = ['w.chg', 'w.ins', 'w.del', '2w.chg', 'swap', 'num', 'case', 'punct']
PROGRAMS = [('quelix-m70', 'Quelix lookup, minimum 70'), ('quelix-m30', 'Quelix lookup, minimum 30'),
            ('index-m30', 'fuzzy index find alone, 30'), ('omegat', 'OmegaT 3.6 (30)'),
            ('ttk', 'translate-toolkit match (30)')]


def times(path):
    lines = open(path, encoding='utf-8').read().split('\n')[1:]
    ms = sorted(float(l.split('\t')[-1]) for l in lines if l)
    if not ms:
        return None, None
    n = len(ms)
    median = ms[n // 2] if n % 2 else (ms[n // 2 - 1] + ms[n // 2]) / 2
    return median, ms[min(n - 1, (n * 99 + 99) // 100 - 1)]


def peak_mb(path):
    m = re.search(r'Maximum resident set size \(kbytes\): (\d+)', open(path).read())
    return int(m.group(1)) / 1024 if m else None


def main():
    runs, loads = sys.argv[1], sys.argv[2:]
    print('| load | units | program | median ms | p99 ms | peak MB | all edited | ' + ' | '.join(SHORT) + ' | exact |')
    print('|' + '---|' * (8 + len(SHORT)))
    for load in loads:
        units = '?'
        log = os.path.join(runs, 'import-%s.log' % load)
        if os.path.exists(log):
            text = open(log).read()
            m = re.search(r'imported (\d+) units', text) or re.search(r'TUs \d+ -> (\d+)', text)
            units = m.group(1) if m else '?'
        for prog, label in PROGRAMS:
            base = os.path.join(runs, '%s-%s' % (prog, load))
            if not os.path.exists(base + '.score.json'):
                continue
            med, p99 = times(base + '.tsv')
            sc = json.load(open(base + '.score.json'))
            f = lambda k: '%.2f' % sc[k]['top1_tie'] if k in sc and sc[k].get('top1_tie') is not None else '-'
            print('| %s | %s | %s | %s | %s | %s | %s | %s | %s |' % (
                load, units, label, '%.3f' % med if med is not None else '-', '%.3f' % p99 if p99 is not None else '-',
                '%.0f' % peak_mb(base + '.time') if os.path.exists(base + '.time') else '-', f('ALL_EDITED'),
                ' | '.join(f(k) for k in KINDS), f('exact')))


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""One-edit lookup of Japanese or Chinese sources: is the right TU shown?

A TM of the installed gettext catalogs of a language, that language as the
source and English as the target (msgunfmt of /usr/share/locale/<locale>/
LC_MESSAGES/*.mo), and queries made from its sources by one edit each, as a
translator meets them: a character deleted, a character replaced by one of
the same script, a word replaced by a word of the same script that another
source holds, a word inserted (a word here: a run of katakana, or two
ideographs, the common length of a word written in ideographs). A query is
answered right when the lookup's top hit (exact, then fuzzy, at the
minimum) is the source it came from or a source at least as close to it by
characters (Levenshtein).

Usage: bench/lookup/cjk_one_edit.py LOCALE QLX_TM WORK [--queries 500] [--minimum 70] [--seed 1]
       (LOCALE: ja or zh_CN; WORK: a folder for the TM, the queries and the hits)
Prints the share right per kind and over all, and the value bands of the
right hits; writes WORK/<locale>-hits.tsv.
"""
import argparse
import collections
import glob
import os
import random
import subprocess


def levenshtein(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        diagonal, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            diagonal, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, diagonal + (ca != cb))
    return row[-1]


LANGUAGE = {'ja': 'ja-JP', 'zh_CN': 'zh-CN'}


def script(c):
    o = ord(c)
    if 0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF:
        return 'ideograph'
    if 0x30A1 <= o <= 0x30FA or o == 0x30FC:
        return 'katakana'
    if 0x3041 <= o <= 0x3096:
        return 'hiragana'
    return 'other'


def runs(text):
    """(start, end, script) of the runs of one script."""
    out, start = [], 0
    for i in range(1, len(text) + 1):
        if i == len(text) or script(text[i]) != script(text[start]):
            out.append((start, i, script(text[start])))
            start = i
    return out


def unquote(s):
    """A PO string's text: the escapes \\n \\t \\" \\\\ undone."""
    out, i = [], 0
    while i < len(s):
        if s[i] == '\\' and i + 1 < len(s):
            out.append({'n': '\n', 't': '\t', '"': '"', '\\': '\\'}.get(s[i + 1], s[i + 1]))
            i += 2
        else:
            out.append(s[i])
            i += 1
    return ''.join(out)


def catalog_pairs(path):
    """(msgid, msgstr) of the singular, context-free, one-line entries."""
    po = subprocess.run(['msgunfmt', path], capture_output=True).stdout
    text = subprocess.run(['msgconv', '--to-code=UTF-8'], input=po, capture_output=True).stdout.decode('utf-8', 'replace')
    pairs, entry, key = [], {}, None
    for line in text.split('\n') + ['']:
        if not line.strip():
            if 'msgid' in entry and 'msgstr' in entry and 'msgctxt' not in entry and 'msgid_plural' not in entry:
                pairs.append((entry['msgid'], entry['msgstr']))
            entry, key = {}, None
            continue
        if line.startswith('"') and key:
            entry[key] += line[1:-1]
            continue
        word, _, rest = line.partition(' ')
        if word in ('msgid', 'msgstr', 'msgctxt', 'msgid_plural'):
            key = word
            entry[key] = rest[1:-1]
        else:
            key = None
    out = []
    for source, target in pairs:
        source, target = unquote(source), unquote(target)
        if '\ufffd' not in source + target and source and target and '\n' not in source + target and '\t' not in source + target:
            out.append((source, target))
    return out


def words_of(text):
    """(start, end, script) of the words: katakana runs, pairs of ideographs."""
    out = []
    for a, b, k in runs(text):
        if k == 'katakana' and b - a >= 2:
            out.append((a, b, k))
        elif k == 'ideograph':
            out.extend((i, i + 2, k) for i in range(a, b - 1, 2))
    return out


def make_queries(sources, count, rng):
    words = collections.defaultdict(list)  # script -> words of the TM
    characters = collections.defaultdict(list)
    for s in sources:
        for a, b, k in words_of(s):
            words[k].append(s[a:b])
        for c in s:
            characters[script(c)].append(c)
    kinds = ['character deleted', 'character replaced', 'word replaced', 'word inserted']
    known = set(sources)
    candidates = [s for s in sources if 8 <= len(s) <= 60 and sum(script(c) != 'other' for c in s) >= 6]
    rng.shuffle(candidates)
    queries = []
    for s in candidates:
        if len(queries) >= count:
            break
        kind = kinds[len(queries) % len(kinds)]
        cjk = [i for i, c in enumerate(s) if script(c) != 'other']
        word_spans = words_of(s)
        if kind == 'character deleted':
            i = rng.choice(cjk)
            q = s[:i] + s[i + 1:]
        elif kind == 'character replaced':
            i = rng.choice(cjk)
            q = s[:i] + rng.choice(characters[script(s[i])]) + s[i + 1:]
        elif kind == 'word replaced':
            if not word_spans:
                continue
            a, b, k = rng.choice(word_spans)
            q = s[:a] + rng.choice(words[k]) + s[b:]
        else:
            # Between two words of the source, or at its start.
            a = rng.choice([0] + [b for _, b, _ in word_spans])
            q = s[:a] + rng.choice(words['ideograph']) + s[a:]
        if q != s and q not in known:
            queries.append((kind, q, s))
    return queries


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('locale', choices=sorted(LANGUAGE))
    ap.add_argument('qlx_tm')
    ap.add_argument('work')
    ap.add_argument('--queries', type=int, default=500)
    ap.add_argument('--minimum', type=int, default=70)
    ap.add_argument('--seed', type=int, default=1)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)

    seen, pairs = set(), []
    for path in sorted(glob.glob('/usr/share/locale/%s/LC_MESSAGES/*.mo' % a.locale)):
        for source, target in catalog_pairs(path):
            # The catalog's translation is the source here, the English original the target.
            if target not in seen and target != source:
                seen.add(target)
                pairs.append((target, source))
    sources = [s for s, _ in pairs]
    tsv = os.path.join(a.work, '%s-pairs.tsv' % a.locale)
    with open(tsv, 'w', encoding='utf-8') as f:
        for source, target in pairs:
            f.write('%s\t%s\n' % (source, target))

    tm = os.path.join(a.work, '%s-tm' % a.locale)
    for ext in ('tmq', 'mdf', 'mtf', 'mwf', 'iix'):
        if os.path.exists(tm + '.' + ext):
            os.remove(tm + '.' + ext)
    subprocess.run([a.qlx_tm, 'create', tm, LANGUAGE[a.locale], 'en-US'], check=True, capture_output=True)
    imported = subprocess.run([a.qlx_tm, 'import', tm, tsv], check=True, capture_output=True, text=True).stdout

    queries = make_queries(sources, a.queries, random.Random(a.seed))
    qtxt = os.path.join(a.work, '%s-queries.txt' % a.locale)
    with open(qtxt, 'w', encoding='utf-8') as f:
        for _, q, _ in queries:
            f.write(q + '\n')
    hits = os.path.join(a.work, '%s-hits.tsv' % a.locale)
    subprocess.run([a.qlx_tm, 'lookup', tm, '--batch', qtxt, '--out', hits, '--minimum', str(a.minimum)],
                   check=True, capture_output=True)
    rows = [l.rstrip('\n').split('\t') for l in open(hits, encoding='utf-8')][1:]

    right, total, values = collections.Counter(), collections.Counter(), collections.Counter()
    for (kind, q, expected), row in zip(queries, rows):
        total[kind] += 1
        best, score = row[2], int(row[4])
        if best and (best == expected or levenshtein(q, best) <= levenshtein(q, expected)):
            right[kind] += 1
            values['%d-%d' % (score // 10 * 10, score // 10 * 10 + 9) if score < 100 else '100'] += 1
    print('%s: %s; %d queries at minimum %d' % (a.locale, imported.strip(), len(queries), a.minimum))
    for kind in sorted(total):
        print('  %-20s %3d queries, right shown %.1f %%' % (kind, total[kind], 100.0 * right[kind] / total[kind]))
    print('  %-20s %3d queries, right shown %.1f %%' % ('all', sum(total.values()),
                                                         100.0 * sum(right.values()) / max(1, sum(total.values()))))
    print('  values of the right hits: ' + ', '.join('%s: %d' % (k, values[k]) for k in sorted(values)))


if __name__ == '__main__':
    main()

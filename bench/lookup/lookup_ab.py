#!/usr/bin/python3
"""Two builds of the lookup, A and B, timed in turns on one TM and one query set.

On a loaded machine one run's figures drift with the load; the runs of A and
B alternate (A, B, A, B, ...) so that both see the same load, and each
query's time is the least of its runs, which takes most of the load's noise
out. Prints, per side, the median and the 99th percentile of those
per-query times (and of each run), the ratios B/A, the load average before
and after, and the queries B slowed most; then each side's CPU time (user
and system, least and total of its runs) and the ratio B/A of the totals,
which a shared machine's load disturbs less than wall time.

Usage: bench/lookup/lookup_ab.py QLX_TM_A QLX_TM_B TM QUERIES.txt [--tm-b TM_B] [--minimum 30] [--runs 3]
                                 [--level N] [--out DIR]
       (QLX_TM_A/B: qlx-tm programs, or scripts that run one; QUERIES.txt:
       one query a line, as qlx-tm lookup --batch reads them; --tm-b: B
       looks up in a TM of its own, made by B from the same units, where
       the two builds' files differ; --level: the batch's access level,
       default the batch's own)
"""
import argparse
import os
import resource
import statistics
import subprocess
import tempfile


def percentile99(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, (len(ordered) * 99 + 99) // 100 - 1)]


def times(path):
    with open(path, encoding='utf-8') as f:
        f.readline()
        return [float(line.rstrip('\n').split('\t')[6]) for line in f]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('a')
    ap.add_argument('b')
    ap.add_argument('tm')
    ap.add_argument('queries')
    ap.add_argument('--tm-b', help="B's own TM (default: TM)")
    ap.add_argument('--level', type=int)
    ap.add_argument('--minimum', type=int, default=30)
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--out', help='keep the runs here (default: a temporary folder)')
    args = ap.parse_args()
    out = args.out or tempfile.mkdtemp(prefix='lookup-ab-')
    os.makedirs(out, exist_ok=True)
    load_before = os.getloadavg()[0]
    runs = {'A': [], 'B': []}
    cpu = {'A': [], 'B': []}
    for n in range(args.runs):
        for side, program, tm in (('A', args.a, args.tm), ('B', args.b, args.tm_b or args.tm)):
            path = os.path.join(out, '%s-%d.tsv' % (side, n + 1))
            level = ['--level', str(args.level)] if args.level is not None else []
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            subprocess.run([program, 'lookup', tm, '--batch', args.queries, '--out', path,
                            '--minimum', str(args.minimum)] + level, check=True, stdout=subprocess.DEVNULL)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[side].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
            runs[side].append(times(path))
    load_after = os.getloadavg()[0]
    least = {side: [min(t) for t in zip(*runs[side])] for side in runs}
    figures = {}
    for side in ('A', 'B'):
        median, p99 = statistics.median(least[side]), percentile99(least[side])
        figures[side] = (median, p99)
        print('%s: least of %d runs: median %.3f ms, p99 %.3f ms, slowest %.2f ms; runs: median %s, p99 %s' %
              (side, args.runs, median, p99, max(least[side]),
               ' '.join('%.3f' % statistics.median(r) for r in runs[side]),
               ' '.join('%.2f' % percentile99(r) for r in runs[side])))
    print('B/A: median %.3f, p99 %.3f (minimum %d, load %.1f -> %.1f)' %
          (figures['B'][0] / figures['A'][0], figures['B'][1] / figures['A'][1], args.minimum, load_before, load_after))
    a, b = least['A'], least['B']
    slowed = sorted(range(len(a)), key=lambda i: b[i] - a[i], reverse=True)[:8]
    print('slowed most (query: A -> B ms): ' + ', '.join('%d: %.2f -> %.2f' % (i + 1, a[i], b[i]) for i in slowed))
    for side in ('A', 'B'):
        print('%s: CPU time per run (the whole process): least %.3f s, total %.3f s' %
              (side, min(cpu[side]), sum(cpu[side])))
    print('B/A CPU time: %.3f' % (sum(cpu['B']) / sum(cpu['A'])))


if __name__ == '__main__':
    main()

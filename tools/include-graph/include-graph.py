#!/usr/bin/env python3
"""Prints the include graph between the folders of the tree, and its cycles.

Two views:
  - the top-level folders: a folder's first path component, or its first two
    when the first holds no source file of its own (Foundation/Lingua,
    Platform/Basis, tools/tm);
  - inside each folder named with --within (by default Foundation/Database
    and Foundation/Text): every folder that holds source files, tests
    folders left out (they include, nothing includes them). The library's
    own source files at its root (its entry point, which starts every part)
    stand above all its folders and are left out too; its headers there
    (the export macro) count.

An edge A -> B (n) says n quoted includes lead from a file in A to a file in
B. A cycle is a set of folders that reach each other; each is printed with
one path round it. With --check the exit status is 1 when any view has a
cycle, except the ones listed in the file given with --known (one a line,
"view: folder, folder, ..." as the cycle line names them; # starts a
comment); a listed cycle that no longer exists fails the check too, so the
list only shrinks. Folders are discovered, not listed; includes are resolved against the
including file's folder, then the tree's root, and ones that resolve to no
file (system headers, generated sources) are ignored.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
SKIPPED = {".git", "build", "data", "docs"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not (rel == "." and (d in SKIPPED or d.startswith("build"))))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel, name))


def include_edges(root, files):
    """(including file, included file) pairs, both relative to the root."""
    known = set(files)
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
            from_root = os.path.normpath(target)
            if beside in known:
                yield path, beside
            elif from_root in known:
                yield path, from_root


def top_folder(path, has_own_sources):
    parts = path.split(os.sep)
    if len(parts) == 1:
        return None  # a file at the root
    if has_own_sources.get(parts[0], False) or len(parts) == 2:
        return parts[0]
    return os.path.join(parts[0], parts[1])


def cycles(edges):
    """The strongly connected components with more than one node (Tarjan)."""
    graph = defaultdict(set)
    for (a, b) in edges:
        graph[a].add(b)
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(set(graph) | {b for bs in graph.values() for b in bs}):
        if v not in index:
            visit(v)
    return [(c, path_round(graph, c)) for c in sorted(found)]


def path_round(graph, component):
    """One closed path through the first folder of the component."""
    members = set(component)
    start = component[0]
    parent = {start: None}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in sorted(graph[v]):
            if w == start:
                path = [v]
                while parent[path[-1]] is not None:
                    path.append(parent[path[-1]])
                return list(reversed(path)) + [start]
            if w in members and w not in parent:
                parent[w] = v
                queue.append(w)
    return [start]


def show(title, edges, known, out):
    """Prints the view; returns the cycles not in `known` (which loses the
    ones found)."""
    counts = defaultdict(int)
    for e in edges:
        counts[e] += 1
    print(f"== {title}", file=out)
    for (a, b) in sorted(counts):
        print(f"  {a} -> {b} ({counts[(a, b)]})", file=out)
    found = cycles(counts.keys())
    new = 0
    for component, path in found:
        key = f"{title}: {', '.join(component)}"
        label = "known cycle" if key in known else "CYCLE"
        known.discard(key)
        new += label == "CYCLE"
        print(f"  {label} among {', '.join(component)}: {' -> '.join(path)}", file=out)
    if not found:
        print("  no cycle", file=out)
    return new


def read_known(path):
    known = set()
    if path:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    known.add(line)
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--within", action="append", help="a folder whose own folders get a graph of their own")
    parser.add_argument("--check", action="store_true", help="exit with 1 when there is a cycle")
    parser.add_argument("--known", help="a file of the cycles --check lets pass")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    within = args.within or ["Foundation/Database", "Foundation/Text"]

    files = list(source_files(root))
    has_own_sources = defaultdict(bool)
    for path in files:
        has_own_sources[os.path.dirname(path)] = True
    edges = list(include_edges(root, files))

    top = []
    for (a, b) in edges:
        fa, fb = top_folder(a, has_own_sources), top_folder(b, has_own_sources)
        if fa and fb and fa != fb:
            top.append((fa, fb))
    known = read_known(args.known)
    n_cycles = show("top-level folders", top, known, sys.stdout)

    for base in within:
        base = os.path.normpath(base)
        inner = []
        for (a, b) in edges:
            da, db = os.path.dirname(a), os.path.dirname(b)
            inside = all(d == base or d.startswith(base + os.sep) for d in (da, db))
            tests = any("tests" in d.split(os.sep) for d in (da, db))
            entry = da == base and not a.endswith((".h", ".hpp", ".inc"))
            if inside and not tests and not entry and da != db:
                inner.append((os.path.relpath(da, base), os.path.relpath(db, base)))
        n_cycles += show(f"folders of {base}", inner, known, sys.stdout)

    for key in sorted(known):
        print(f"listed as known but gone: {key} (take it off the list)")
    return 1 if args.check and (n_cycles or known) else 0


if __name__ == "__main__":
    sys.exit(main())

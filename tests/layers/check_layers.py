#!/usr/bin/env python3
"""Checks the layer table of docs/architecture.md against the sources' includes.

The table ("The folders, bottom to top") is read from the document itself: its rows in order are
the layers, the first column's folder names them. A source belongs to the row of the longest
folder that holds it; `apps/` sits above every row. A project header included from a folder whose
row is below the header's row is an include upwards; includes between the table's folders must
also never form a circle (each is one library: sub-folders of one row, such as transfer/import and
transfer/export, are not told apart). Each offence is printed with the file, the line, the include
and the two layers; the exit status is 1 when there is any.

Usage: check_layers.py <source root> [table file]
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
# Folders of the tree that are not program code: tests and benchmarks may use any layer.
NOT_CODE = {"bench", "build", "dist", "docs", "scripts", "tests", ".ci", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*`([^`]+)/?`\s*\|")


def read_table(path):
    """The table's folders bottom to top, as written (without the trailing slash)."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## The folders, bottom to top"
                continue
            if inside:
                m = ROW.match(line)
                if m:
                    rows.append(m.group(1).rstrip("/"))
    return rows


def layer_of(rel, rows):
    """(index, folder) of the row holding the source `rel`; apps/ is above every row."""
    if rel.startswith("apps/"):
        return len(rows), "apps"
    best = None
    for i, folder in enumerate(rows):
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(rows[best])):
            best = i
    return (best, rows[best]) if best is not None else (None, None)


def sources(root):
    for top in sorted(os.listdir(root)):
        if top in NOT_CODE or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def circles(edges):
    """Strongly connected groups of more than one folder (Tarjan), each sorted."""
    index, low, stack, on, groups, counter = {}, {}, [], set(), [], [0]
    nodes = sorted(set(edges) | {b for targets in edges.values() for b in targets})

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in nodes:
        if v not in index:
            visit(v)
    return groups


def shortest_cycle(group, edges):
    """The folders of a shortest circle through the group's first folder, in include order."""
    start, members = group[0], set(group)
    came_from, queue = {start: None}, [start]
    for v in queue:
        for w in sorted(edges.get(v, ())):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                return path[::-1]
            if w not in came_from:
                came_from[w] = v
                queue.append(w)
    return group


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = argv[1]
    table = argv[2] if len(argv) > 2 else os.path.join(root, "docs", "architecture.md")
    rows = read_table(table)
    if not rows:
        print(f"{table}: no layer table (section 'The folders, bottom to top')")
        return 1
    faults = []
    edges = {}  # table folder -> {included table folder: first (file, line, include)}
    for rel in sources(root):
        mine, my_folder = layer_of(rel, rows)
        if mine is None:
            faults.append(f"{rel}: its folder is not in the layer table of {os.path.relpath(table, root)}")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if not os.path.isfile(os.path.join(root, target)):
                    target = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                    if not os.path.isfile(os.path.join(root, target)):
                        continue  # not a header of the tree (generated, or the toolkit's)
                theirs, their_folder = layer_of(target, rows)
                if theirs is None:
                    continue  # tests' or tools' headers are reported where they are sources
                if theirs > mine:
                    faults.append(f'{rel}:{number}: #include "{m.group(1)}": {my_folder}/ (layer {mine + 1}) '
                                  f"includes {their_folder}/ (layer {theirs + 1}), which is above it")
                if my_folder != their_folder:
                    edges.setdefault(my_folder, {}).setdefault(their_folder, (rel, number, m.group(1)))
    for group in circles(edges):
        cycle = shortest_cycle(group, edges)
        lines = ["a circle of includes: " + " -> ".join(f + "/" for f in cycle + cycle[:1])]
        for a, b in zip(cycle, cycle[1:] + cycle[:1]):
            rel, number, inc = edges[a][b]
            lines.append(f'  {rel}:{number}: #include "{inc}": {a}/ includes {b}/')
        faults.append("\n".join(lines))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layer table of {os.path.relpath(table, root)}")
        return 1
    print(f"{len(rows)} layers, no include upwards, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

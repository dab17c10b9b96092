#!/usr/bin/env python3
"""Draws the end-to-end benchmark's chart from its CSV: the time from start to the shown, filled
window against the number of entries, for the program and the floors (median of the runs,
with the range from the fastest to the slowest run).

usage: bench/chart.py e2e.csv performance.png
"""
import csv
import statistics
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    values = defaultdict(list)
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            values[(row["figure"], int(row["entries"]))].append(float(row["value"]))
    return values


def series(values, figure):
    points = sorted((n, v) for (f, n), v in values.items() if f == figure and n > 0)
    sizes = [n for n, _ in points]
    medians = [statistics.median(v) for _, v in points]
    low = [m - min(v) for m, (_, v) in zip(medians, points)]
    high = [max(v) - m for m, (_, v) in zip(medians, points)]
    return sizes, medians, [low, high]


def main(source, target):
    values = load(source)
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    lines = [
        ("tk.open", "TovrinKits /f: shown, top level in, pictures final", "tab:blue", "o-"),
        ("tk.shown", "TovrinKits /f: shown with the top level", "tab:cyan", "o--"),
        ("plain.open", "plain program: parses, fills tree and menu, shown", "tab:orange", "s-"),
    ]
    sizes = []
    for figure, label, colour, style in lines:
        x, y, spread = series(values, figure)
        if x:
            ax.errorbar(x, y, yerr=spread, fmt=style, color=colour, label=label, capsize=3)
            sizes = sorted(set(sizes) | set(x))
    floor = values.get(("floor.window", 0))
    if floor and sizes:
        m = statistics.median(floor)
        ax.plot(sizes, [m] * len(sizes), "k:", label="minimal exe: empty window shown")
        linked = values.get(("floor.linked", 0))
        if linked:
            ax.plot(sizes, [statistics.median(linked)] * len(sizes), "k--", linewidth=0.8,
                    label="minimal exe with the program's libraries and manifest")
        for factor, name in ((1.5, "1.5x"), (4, "4x")):
            ax.plot(sizes, [m * factor] * len(sizes), color="grey", linewidth=0.6, linestyle="-.")
            ax.annotate(name + " minimal", (sizes[0], m * factor), fontsize=7, color="grey",
                        textcoords="offset points", xytext=(2, 2))
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xticks(sizes)
    ax.set_xticklabels([f"{n // 1000}k" if n % 1000 == 0 else str(n) for n in sizes])
    ax.set_xlabel("entries in the menu file")
    ax.set_ylabel("seconds from start (median of the runs; bars: fastest to slowest)")
    ax.set_title("Start with a menu file, under Wine")
    ax.grid(True, which="both", linewidth=0.3)
    ax.legend(fontsize=8, loc="upper left")
    fig.tight_layout()
    fig.savefig(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

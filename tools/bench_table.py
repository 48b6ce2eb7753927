#!/usr/bin/env python3
"""Prints the benchmark table from graph_bench's JSON output (see tools/bench.sh).

One row per workload: for our library and each peer the median ns per shape over the
repetitions, with its spread (the fastest and the slowest repetition) beside it; our
speed-up over the best peer, our time over the floor, and whether the row meets the goal:
at least 1.5x faster than the best peer; for filled shapes also within 1.5x of the span
floor; for pixels within 1.3x of theirs. Clear + copy has the floor goal alone, within
1.2x of memset + memcpy: a peer already within 1.5x of that floor cannot be beaten 1.5
times over by a copy that has to store the same bytes.

A row is "met" only when its goal holds even in the worst case the spread allows (our
slowest repetition against the peer's fastest, or the floor's fastest); where the goal
holds on the medians but not across the spread, the row says "noisy"; where it fails on
the medians, "SHORT".
"""
import json
import statistics
import sys

FLOOR_GOAL = {"clear_copy": 1.2, "pixel": 1.3}
NO_PEER_GOAL = {"clear_copy"}
# The workloads in the order the benchmark program registers them (its repetitions may
# run interleaved, in any order); names not listed follow.
ORDER = ["pixel", "line", "rect", "rect_fill", "tri_fill", "tri", "circle", "ellipse",
         "circle_fill", "ellipse_fill", "text", "clear_copy", "scene1", "scene2",
         "circle_fill_r1000", "circle_fill_r10000", "circle_r10000", "ellipse_fill_r1000",
         "line_30000"]
SPEEDUP_GOAL = 1.5


class Times:
    """The repetitions of one benchmark, ns per shape."""

    def __init__(self):
        self.reps = []

    @property
    def median(self):
        return statistics.median(self.reps)

    @property
    def lo(self):
        return min(self.reps)

    @property
    def hi(self):
        return max(self.reps)


def main(path):
    with open(path) as f:
        data = json.load(f)
    times, labels, order, peers = {}, {}, [], []
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        work, lib = b["run_name"].split("/", 1)
        if work not in times:
            times[work] = {}
            order.append(work)
        times[work].setdefault(lib, Times()).reps.append(b["ns_per_item"] * 1e9)
        if b.get("label"):
            labels[work] = b["label"]
        if lib not in ("ours", "floor") and lib not in peers:
            peers.append(lib)

    order.sort(key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    peers.sort()
    head = ["workload", "ours"] + peers + ["best peer", "speed-up", "floor", "ours / floor", "goal"]
    rows = []
    for work in order:
        t = times[work]
        ours = t.get("ours")
        row = [labels.get(work, work), spread(ours)] + [spread(t.get(p)) for p in peers]
        verdicts = []  # per goal: "met", "noisy" or "SHORT"
        present = [p for p in peers if p in t]
        if present and ours:
            best = min(present, key=lambda p: t[p].median)
            speedup = t[best].median / ours.median
            worst = min(t[p].lo for p in present) / ours.hi
            row += [best, f"{speedup:.1f}x ({worst:.1f}x)"]
            if work not in NO_PEER_GOAL:
                verdicts.append(judge(speedup >= SPEEDUP_GOAL, worst >= SPEEDUP_GOAL))
        else:
            row += ["", ""]
        floor = t.get("floor")
        if floor and ours:
            ratio = ours.median / floor.median
            worst = ours.hi / floor.lo
            goal = FLOOR_GOAL.get(work, 1.5)
            row += [spread(floor), f"{ratio:.2f} ({worst:.2f})"]
            verdicts.append(judge(ratio <= goal, worst <= goal))
        else:
            row += ["", ""]
        if not ours:
            row.append("SHORT")
        else:
            row.append("SHORT" if "SHORT" in verdicts else "noisy" if "noisy" in verdicts else "met")
        rows.append(row)

    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(head))) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    print()
    print("Each time: the median, and in brackets the fastest and the slowest repetition. "
          "Speed-up and ours / floor: on the medians, and in brackets the worst case the "
          "spread allows.")


def judge(on_medians, across_spread):
    return "met" if across_spread else "noisy" if on_medians else "SHORT"


def spread(t):
    if t is None:
        return ""
    return f"{fmt(t.median)} ({fmt(t.lo)}–{fmt(t.hi)})"


def fmt(ns):
    if ns >= 100:
        return f"{ns:.0f}"
    if ns >= 10:
        return f"{ns:.1f}"
    return f"{ns:.2f}"


if __name__ == "__main__":
    main(sys.argv[1])

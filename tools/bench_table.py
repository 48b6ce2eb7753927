#!/usr/bin/env python3
"""Prints the benchmark table from graph_bench's JSON output (see tools/bench.sh).

One row per workload: the median ns per shape for our library and each peer, our
speed-up over the best peer, our time over the floor, and whether the row meets the
goal: at least 1.5x faster than the best peer; for filled shapes also within 1.5x of the
span floor. Clear + copy has the floor goal alone, within 1.2x of memset + memcpy: a peer
already within 1.5x of that floor cannot be beaten 1.5 times over by a copy that has to
store the same bytes.
"""
import json
import sys

FLOOR_GOAL = {"clear_copy": 1.2}
# The workloads in the order the benchmark program registers them (its repetitions may
# run interleaved, in any order); names not listed follow.
ORDER = ["pixel", "line", "rect", "rect_fill", "tri_fill", "tri", "circle", "ellipse",
         "circle_fill", "ellipse_fill", "text", "clear_copy", "scene1", "scene2",
         "circle_fill_r1000", "circle_fill_r10000", "circle_r10000", "ellipse_fill_r1000",
         "line_30000"]
SPEEDUP_GOAL = 1.5


def main(path):
    with open(path) as f:
        data = json.load(f)
    times, labels, order, peers = {}, {}, [], []
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        work, lib = b["run_name"].split("/", 1)
        if work not in times:
            times[work] = {}
            order.append(work)
        times[work][lib] = b["ns_per_item"] * 1e9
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
        row = [labels.get(work, work), fmt(ours)] + [fmt(t.get(p)) for p in peers]
        best = min((t[p], p) for p in peers if p in t) if any(p in t for p in peers) else None
        ok = True
        if best and ours:
            speedup = best[0] / ours
            row += [best[1], f"{speedup:.1f}x"]
            if work not in FLOOR_GOAL:
                ok = ok and speedup >= SPEEDUP_GOAL
        else:
            row += ["", ""]
        floor = t.get("floor")
        if floor and ours:
            ratio = ours / floor
            row += [fmt(floor), f"{ratio:.2f}"]
            ok = ok and ratio <= FLOOR_GOAL.get(work, 1.5)
        else:
            row += ["", ""]
        row.append("met" if ok and ours else "SHORT")
        rows.append(row)

    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(head))) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


def fmt(ns):
    if ns is None:
        return ""
    if ns >= 100:
        return f"{ns:.0f}"
    if ns >= 10:
        return f"{ns:.1f}"
    return f"{ns:.2f}"


if __name__ == "__main__":
    main(sys.argv[1])

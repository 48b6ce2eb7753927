#!/usr/bin/env python3
"""Prints the benchmark table from graph_bench's JSON output (see tools/bench.sh).

graph_bench runs in rounds (--rounds): each round times every workload once, its floor,
ours and the peers one right after the other. One row per workload: for our library and
each peer the median ns per shape over the rounds, with its spread (the fastest and the
slowest round) beside it; our speed-up over the best peer and our time over the floor,
each as the median of the rounds' own ratios with their spread; and whether the row meets
the goal: at least 1.5x faster than the best peer; for filled shapes also within 1.5x of
the span floor; for pixels within 1.3x of theirs. Clear + copy has the floor goal alone,
within 1.2x of memset + memcpy: a peer already within 1.5x of that floor cannot be beaten
1.5 times over by a copy that has to store the same bytes.

A row is "met" only when its goal holds in every round, the worst included; where it holds
on the median of the rounds but not in all of them, the row says "noisy"; where it fails
on the median, "SHORT". A ratio is taken within a round because the machine changes
speed in phases of seconds: the two "machine" benchmarks, the same work in every round,
show how much, and the table prints them below.
"""
import json
import statistics
import sys

FLOOR_GOAL = {"clear_copy": 1.2, "pixel": 1.3}
NO_PEER_GOAL = {"clear_copy"}
# The workloads in the order the benchmark program registers them; names not listed follow.
ORDER = ["pixel", "line", "rect", "rect_fill", "tri_fill", "tri", "circle", "ellipse",
         "circle_fill", "ellipse_fill", "text", "clear_copy", "scene1", "scene2",
         "circle_fill_r1000", "circle_fill_r10000", "circle_r10000", "ellipse_fill_r1000",
         "line_30000"]
SPEEDUP_GOAL = 1.5


class Times:
    """One benchmark's time per shape in each round, ns: {round: ns}."""

    def __init__(self):
        self.rounds = {}

    @property
    def values(self):
        return list(self.rounds.values())

    @property
    def median(self):
        return statistics.median(self.values)

    @property
    def lo(self):
        return min(self.values)

    @property
    def hi(self):
        return max(self.values)


class Ratio:
    """A ratio of two benchmarks, taken round by round over the rounds both ran in."""

    def __init__(self, top, bottom):
        common = sorted(set(top.rounds) & set(bottom.rounds))
        self.values = [top.rounds[r] / bottom.rounds[r] for r in common]
        self.median = statistics.median(self.values)
        self.lo = min(self.values)
        self.hi = max(self.values)


def load(data):
    """{workload: {library: Times}} and {workload: label} from graph_bench's JSON."""
    times, labels = {}, {}
    seen = {}  # run name -> runs so far, for output without a round counter
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = b["run_name"]
        seen[name] = seen.get(name, 0) + 1
        rnd = int(b.get("round", seen[name]))
        work, lib = name.split("/", 1)
        times.setdefault(work, {}).setdefault(lib, Times()).rounds[rnd] = b["ns_per_item"] * 1e9
        if b.get("label"):
            labels[work + "/" + lib if work == "machine" else work] = b["label"]
    return times, labels


def table(data):
    times, labels = load(data)
    machine = times.pop("machine", {})
    order = sorted(times, key=lambda w: ORDER.index(w) if w in ORDER else len(ORDER))
    peers = sorted({lib for t in times.values() for lib in t} - {"ours", "floor"})
    head = ["workload", "ours"] + peers + ["best peer", "speed-up", "floor", "ours / floor", "goal"]
    lines = ["| " + " | ".join(head) + " |",
             "|" + "|".join("---" if i == 0 else "---:" for i in range(len(head))) + "|"]
    for work in order:
        t = times[work]
        ours = t.get("ours")
        row = [labels.get(work, work), spread(ours)] + [spread(t.get(p)) for p in peers]
        verdicts = []  # per goal: "met", "noisy" or "SHORT"
        present = [p for p in peers if p in t]
        if present and ours:
            best = min(present, key=lambda p: t[p].median)
            speedup = Ratio(t[best], ours)
            row += [best, f"{speedup.median:.1f}x ({speedup.lo:.1f}–{speedup.hi:.1f})"]
            if work not in NO_PEER_GOAL:
                verdicts.append(judge(speedup.median >= SPEEDUP_GOAL, speedup.lo >= SPEEDUP_GOAL))
        else:
            row += ["", ""]
        floor = t.get("floor")
        if floor and ours:
            ratio = Ratio(ours, floor)
            goal = FLOOR_GOAL.get(work, 1.5)
            row += [spread(floor), f"{ratio.median:.2f} ({ratio.lo:.2f}–{ratio.hi:.2f})"]
            verdicts.append(judge(ratio.median <= goal, ratio.hi <= goal))
        else:
            row += ["", ""]
        if not ours:
            row.append("SHORT")
        else:
            row.append("SHORT" if "SHORT" in verdicts else "noisy" if "noisy" in verdicts else "met")
        lines.append("| " + " | ".join(row) + " |")
    lines += ["", "Each time: the median over the rounds, and in brackets the fastest and the slowest "
              "round. Speed-up and ours / floor: the median of the rounds' own ratios, and in "
              "brackets the lowest and the highest of them."]
    for lib, t in sorted(machine.items()):
        lines.append(f"The machine itself, {labels.get('machine/' + lib, lib)}: {spread(t)}, "
                     f"its slowest round {t.hi / t.lo:.2f} times its fastest.")
    return "\n".join(lines)


def judge(on_median, in_every_round):
    return "met" if in_every_round else "noisy" if on_median else "SHORT"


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


def main(path):
    with open(path) as f:
        print(table(json.load(f)))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""The benchmark table's verdicts (tools/bench_table.py), on small made-up runs."""
import pathlib
import sys
import unittest

sys.dont_write_bytecode = True  # no cache left in tools/
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import bench_table  # noqa: E402  (tools/ is not a package)


def run(times, work="circle_fill", with_rounds=True):
    """graph_bench's JSON for one workload: {library: [ns per shape in round 1, 2, ...]}."""
    out = []
    for lib, per_round in times.items():
        for i, ns in enumerate(per_round):
            b = {"run_name": f"{work}/{lib}", "run_type": "iteration", "ns_per_item": ns * 1e-9}
            if with_rounds:
                b["round"] = i + 1
            out.append(b)
    return {"benchmarks": out}


def verdict(data):
    row = [l for l in bench_table.table(data).splitlines() if l.startswith("| ")][1]
    return row.rstrip(" |").rsplit("| ", 1)[1]


class Verdicts(unittest.TestCase):
    def test_goals_across_rounds(self):
        # ours, its floor and the best peer, round by round; goals 1.5x the peer, 1.5x the floor
        cases = [
            ("every round holds", {"ours": [100, 102, 101], "floor": [80, 81, 80], "allegro4": [200, 210, 205]}, "met"),
            # one slow phase strikes ours and the floor in the same round: still met
            ("a slow round shared", {"ours": [100, 170, 101], "floor": [80, 140, 80], "allegro4": [200, 340, 205]}, "met"),
            # ours slow in a round where the floor was not: the outlier stays visible
            ("ours alone slow once", {"ours": [100, 170, 101], "floor": [80, 80, 80], "allegro4": [200, 340, 205]}, "noisy"),
            ("the peer alone fast once", {"ours": [100, 100, 100], "floor": [80, 80, 80], "allegro4": [200, 140, 205]}, "noisy"),
            ("short on the median", {"ours": [130, 130, 125], "floor": [80, 80, 80], "allegro4": [400, 400, 400]}, "SHORT"),
            ("no peer measured", {"ours": [100, 100, 100], "floor": [80, 80, 80]}, "met"),
            ("ours failed to run", {"floor": [80, 80, 80], "allegro4": [200, 200, 200]}, "SHORT"),
        ]
        for what, times, expected in cases:
            with self.subTest(what):
                self.assertEqual(verdict(run(times)), expected)

    def test_the_workloads_own_goals(self):
        # pixels within 1.3x of their floor; clear + copy within 1.2x, with no goal against a peer
        self.assertEqual(verdict(run({"ours": [1.4] * 3, "floor": [1.0] * 3, "allegro4": [3.0] * 3}, "pixel")), "SHORT")
        self.assertEqual(verdict(run({"ours": [1.25] * 3, "floor": [1.0] * 3, "allegro4": [3.0] * 3}, "pixel")), "met")
        self.assertEqual(verdict(run({"ours": [1.1] * 3, "floor": [1.0] * 3, "allegro4": [1.2] * 3}, "clear_copy")), "met")
        self.assertEqual(verdict(run({"ours": [1.3] * 3, "floor": [1.0] * 3, "allegro4": [9.0] * 3}, "clear_copy")), "SHORT")

    def test_ratio_spread_and_repetitions_without_rounds(self):
        # Output of plain repetitions (no round counter) pairs them in the order they ran.
        data = run({"ours": [100, 110], "floor": [80, 100], "allegro4": [300, 300]}, with_rounds=False)
        text = bench_table.table(data)
        self.assertIn("| 1.18 (1.10–1.25) |", text)
        self.assertIn("| 2.9x (2.7–3.0) |", text)

    def test_machine_line(self):
        data = run({"ours": [100, 100], "floor": [80, 80]})
        data["benchmarks"] += [
            {"run_name": "machine/stores", "round": r, "ns_per_item": ns * 1e-9, "label": "memset"}
            for r, ns in ((1, 500), (2, 750))]
        text = bench_table.table(data)
        self.assertIn("The machine itself, memset: 625 (500–750), its slowest round 1.50 times its fastest.", text)
        self.assertNotIn("| machine", text)


if __name__ == "__main__":
    unittest.main()

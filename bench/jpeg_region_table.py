#!/usr/bin/env python3
"""Prints the decode-and-paste table from jpeg_region_bench's JSON output.

Run:  build/bench/jpeg_region_bench --benchmark_repetitions=9 \
        --benchmark_enable_random_interleaving=true --benchmark_format=json > out.json
      bench/jpeg_region_table.py out.json
Each benchmark's best (smallest) CPU time of its repetitions is used, which is the least disturbed
by other load on the machine.
"""
import json
import sys

best = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    name = run["run_name"]
    best[name] = min(best.get(name, float("inf")), run["cpu_time"])

print("| picture | raw decode (µs) | paste rot 0 (µs) | rot 0 / raw | paste rot 1 (µs) | rot 1 / raw |")
print("|---|---:|---:|---:|---:|---:|")
order = ["240x320", "480x640", "480x800", "region64"]
pictures = sorted((name[len("Raw/"):] for name in best if name.startswith("Raw/")),
                  key=lambda p: (order.index(p.split("/")[1]), p))
for picture in pictures:
    raw = best["Raw/" + picture]
    r0 = best["Paste/" + picture + "/rotation0"]
    r1 = best["Paste/" + picture + "/rotation1"]
    print(f"| {picture} | {raw / 1000:.1f} | {r0 / 1000:.1f} | {100 * raw / r0:.0f} % | "
          f"{r1 / 1000:.1f} | {100 * raw / r1:.0f} % |")

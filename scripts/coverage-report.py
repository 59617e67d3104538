#!/usr/bin/env python3
"""Prints the share of functions run per src/ folder from an llvm-cov
export, and which of the script functions registered in the scripts' tables
ran at least once.

    coverage-report.py COVERAGE.json SCRIPT_TABLES.cpp
"""
import json
import re
import subprocess
import sys
from collections import defaultdict


def folder_of(path):
    match = re.search(r"/src/([^/]+)/", path)
    return match.group(1) if match else None


def folder_shares(data):
    totals = defaultdict(lambda: [0, 0])
    for entry in data["files"]:
        folder = folder_of(entry["filename"])
        if folder is None:
            continue
        functions = entry["summary"]["functions"]
        totals[folder][0] += functions["covered"]
        totals[folder][1] += functions["count"]
    return totals


def registered_bindings(tables_path):
    with open(tables_path, encoding="utf-8") as tables:
        text = tables.read()
    return dict(re.findall(r'\{"(\w+)",\s*bind::(\w+)\}', text))


def run_counts(data):
    """Demangled name -> times run, summed over instantiations."""
    names = [entry["name"] for entry in data["functions"]]
    demangled = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                               text=True, check=True).stdout.split("\n")
    counts = defaultdict(int)
    for entry, name in zip(data["functions"], demangled):
        counts[name] += entry["count"]
    return counts


def bindings_run(bindings, counts):
    run_by_function = defaultdict(int)
    for name, count in counts.items():
        match = re.search(r"\bbind::(\w+)\(", name)
        if match:
            run_by_function[match.group(1)] += count
    return sorted(name for name, function in bindings.items() if run_by_function[function] > 0)


def main():
    with open(sys.argv[1], encoding="utf-8") as report:
        data = json.load(report)["data"][0]
    print("functions run, per folder of src/:")
    for folder, (covered, count) in sorted(folder_shares(data).items()):
        print(f"  {folder:12s} {covered:5d} / {count:5d}  {100.0 * covered / max(count, 1):5.1f} %")
    bindings = registered_bindings(sys.argv[2])
    ran = bindings_run(bindings, run_counts(data))
    print(f"script functions called: {len(ran)} of {len(bindings)}")
    missing = sorted(set(bindings) - set(ran))
    print("not called: " + " ".join(missing))


if __name__ == "__main__":
    main()

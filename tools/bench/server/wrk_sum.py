#!/usr/bin/env python3
"""One table row from the outputs of wrk runs against instances at the same time: the
throughputs added, the worst p50 and p99."""
import re
import sys

UNITS = {"us": 0.001, "ms": 1.0, "s": 1000.0, "m": 60000.0}


def millis(text):
    number, unit = re.fullmatch(r"([\d.]+)(us|ms|s|m)", text).groups()
    return float(number) * UNITS[unit]


name, outputs = sys.argv[1], sys.argv[2:]
rate, p50, p99, errors = 0.0, 0.0, 0.0, 0
for path in outputs:
    text = open(path).read()
    rate += float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
    p50 = max(p50, millis(re.search(r"^\s+50%\s+(\S+)", text, re.M).group(1)))
    p99 = max(p99, millis(re.search(r"^\s+99%\s+(\S+)", text, re.M).group(1)))
    found = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
    errors += int(found.group(1)) if found else 0
suffix = f" ({errors} non-2xx)" if errors else ""
print(f"| {name}{suffix} | {rate:,.0f} | {p50:.2f} ms | {p99:.2f} ms |")

#!/usr/bin/env python3
"""Completes the dsp.ttl that JUCE's LV2 export writes.

Each parameter gets the LV2 unit of its label in the parameter table, so that generic host
UIs show it; the maintainer's empty mail address, which hosts resolve to the file's own
location, is dropped.

Usage: FixLv2Metadata.py path/to/dsp.ttl path/to/ParameterTable.h
"""
import re
import sys

UNITS = {
    "s": "units:s",
    "ms": "units:ms",
    "%": "units:pc",
    "dB": "units:db",
    "st": "units:semitone12TET",
    "Hz": "units:hz",
    "x": "units:coef",
    "": None,
}

# One table row: {"id", "name", ParameterKind::kind, ...numbers..., "label"}
ROW = re.compile(r'\{"(\w+)",\s*"[^"]*",\s*ParameterKind::\w+,[^"]*"([^"]*)"\}')


def labels_by_id(table_text):
    labels = dict(ROW.findall(table_text))
    if not labels:
        sys.exit("FixLv2Metadata: no parameter rows found in the table")
    unknown = sorted(label for label in labels.values() if label not in UNITS)
    if unknown:
        sys.exit("FixLv2Metadata: no LV2 unit for the label(s) " + ", ".join(unknown))
    return labels


def fix(ttl_text, labels):
    out = []
    current = None
    seen = set()
    for line in ttl_text.split("\n"):
        if re.fullmatch(r"\s*foaf:mbox <(file:[^>]*)?> ;", line):
            continue
        if re.fullmatch(r"\s*units:unit .*", line) and current is not None:
            continue  # written again below, from the table
        start = re.fullmatch(r"plug:(\w+)", line)
        if start:
            current = start.group(1) if start.group(1) in labels else None
        elif line == "":
            current = None
        out.append(line)
        if current is not None and line.strip().startswith("rdfs:range "):
            unit = UNITS[labels[current]]
            if unit is not None:
                out.append("\tunits:unit " + unit + " ;")
            seen.add(current)
    missing = sorted(set(labels) - seen)
    if missing:
        sys.exit("FixLv2Metadata: no parameter block for " + ", ".join(missing))
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ttl_path, table_path = sys.argv[1:]
    with open(table_path, encoding="utf-8") as f:
        labels = labels_by_id(f.read())
    with open(ttl_path, encoding="utf-8") as f:
        text = f.read()
    fixed = fix(text, labels)
    if fixed != text:
        with open(ttl_path, "w", encoding="utf-8") as f:
            f.write(fixed)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reads the first sheet of an XLSX file with openpyxl, a strict reader, and
compares it with what is expected of every cell.

usage: read_spreadsheet.py FILE.xlsx EXPECTED.json

EXPECTED.json: {"rows": [[cell, ...], ...]}, the header row first; a cell is
["s", text], ["n", number, tolerance], ["d", "yyyy-mm-dd"] or ["e"] (empty).
Formulas are never expected: a cell that holds one is a mismatch. Prints
every mismatch and exits 1 when there is any."""
import datetime
import json
import sys

import openpyxl


def describe(cell):
    return f"{cell.coordinate}={cell.value!r} (type {cell.data_type}, format {cell.number_format!r})"


def check(cell, expected):
    kind = expected[0]
    value = cell.value
    if cell.data_type == "f" or (isinstance(value, str) and value.startswith("=") and cell.data_type != "s"):
        return "a formula"
    if kind == "e":
        return None if value is None or value == "" else "not empty"
    if kind == "s":
        if cell.data_type not in ("s", "inlineStr") or not isinstance(value, str):
            return "not a text"
        return None if value == expected[1] else f"text {expected[1]!r} expected"
    if kind == "n":
        if cell.data_type != "n" or isinstance(value, (datetime.date, datetime.datetime)) or value is None:
            return "not a number"
        return None if abs(value - expected[1]) <= expected[2] else f"number {expected[1]!r} expected"
    if kind == "d":
        if not cell.is_date or not isinstance(value, (datetime.date, datetime.datetime)):
            return "not a date"
        day = value.date() if isinstance(value, datetime.datetime) else value
        if isinstance(value, datetime.datetime) and value.time() != datetime.time(0, 0):
            return "a date with a time"
        return None if day.isoformat() == expected[1] else f"date {expected[1]} expected"
    return f"unknown expectation {expected!r}"


def main():
    path, expected_path = sys.argv[1], sys.argv[2]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)["rows"]
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = list(sheet.iter_rows())
    problems = []
    if len(rows) != len(expected):
        problems.append(f"{len(rows)} rows, {len(expected)} expected")
    for r, (row, want) in enumerate(zip(rows, expected), start=1):
        if len(row) < len(want) or any(c.value not in (None, "") for c in row[len(want):]):
            problems.append(f"row {r}: {len(row)} cells, {len(want)} expected")
        for cell, cell_want in zip(row, want):
            problem = check(cell, cell_want)
            if problem:
                problems.append(f"{describe(cell)}: {problem}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

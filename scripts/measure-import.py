#!/usr/bin/env python3
"""Imports every cheat table of a folder and says how much of them a trainer carries.

For each .CT file (any case) it runs `trainer-pack import`, then `trainer-pack
build` on the description that import wrote, and takes its figures from
import's lines on standard error:
  - value entries carried as usable rows, of all value entries (every entry
    that is neither a group header nor a script); a value of a description
    that does not build is not usable;
  - scripts (Auto Assembler Script entries) carried, of all scripts;
  - descriptions that build, of those imported;
  - the reasons import gives in its `summary: N left out: REASON` lines,
    added up over the folder, most first;
  - tables import did not read (not XML, or no cheat table), and any crash:
    a signal, a sanitizer's report, or trainer-pack's own failure (exit 4).
The totals come from import's `summary: ... value entries ...` line; for a
trainer-pack that does not print it, from the table's XML read here, less the
entries its `left out:` lines name.

    scripts/measure-import.py /work/shared/tables
    scripts/measure-import.py FOLDER --trainer-pack build/bench/tools/trainer-pack --why 30
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TOTALS = re.compile(r"summary: (\d+) of (\d+) value entries carried, (\d+) of (\d+) scripts carried")
REASON = re.compile(r"summary: (\d+) left out: (.*)")
CRASH_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "internal error", "out of memory")


def one_line(text, most=80):
    """The importer's label text: control characters as spaces, cut at a character boundary."""
    out = "".join(" " if ord(c) < 0x20 else c for c in text)
    data = out.encode("utf-8")
    if len(data) <= most:
        return out
    cut = most
    while cut > 0 and (data[cut] & 0xC0) == 0x80:
        cut -= 1
    return data[:cut].decode("utf-8") + "..."


def table_entries(path):
    """(label, kind) of every entry as the importer reads them, kind 'value' or 'script'; none when unreadable."""
    try:
        root = ElementTree.parse(path).getroot()
    except (ElementTree.ParseError, OSError, ValueError):
        return None
    out = []

    def walk(entries):
        for element in entries.findall("CheatEntry") if entries is not None else []:
            text = lambda name: (element.findtext(name) or "").strip()
            description = text("Description")
            if len(description) >= 2 and description[0] == '"' and description[-1] == '"':
                description = description[1:-1]
            label = 'entry "' + one_line(description) + '"'
            if text("ID"):
                label += " (ID " + one_line(text("ID"), 20) + ")"
            if text("VariableType").lower() == "auto assembler script":
                out.append((label, "script"))
            elif text("GroupHeader") != "1":
                out.append((label, "value"))
            walk(element.find("CheatEntries"))

    walk(root.find("CheatEntries"))
    return out


def run(command, timeout):
    try:
        done = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=timeout)
        return done.returncode, done.stderr
    except subprocess.TimeoutExpired:
        return "timeout", ""


def measure(path, tool, work, timeout):
    name = os.path.basename(path)
    stem = os.path.join(work, re.sub(r"[^A-Za-z0-9_.-]", "_", name))
    result = {"name": name, "read": False, "crash": None, "builds": False, "values": 0, "valuesCarried": 0,
              "scripts": 0, "scriptsCarried": 0, "reasons": collections.Counter(), "whys": collections.Counter()}
    code, err = run([tool, "import", path, "-o", stem + ".json"], timeout)
    marks = [m for m in CRASH_MARKS if m in err]
    if code == "timeout" or (isinstance(code, int) and code < 0) or code == 4 or marks:
        result["crash"] = "import: " + (str(code) if not marks else marks[0])
        return result
    if code not in (0, 5):
        return result  # not read: a damaged or foreign file, said on its one line
    result["read"] = True
    prefix = "trainer-pack: " + path + ": "
    lines = [line[len(prefix):] for line in err.splitlines() if line.startswith(prefix)]
    left = collections.Counter()
    for line in lines:
        if (m := TOTALS.match(line)):
            result["valuesCarried"], result["values"], result["scriptsCarried"], result["scripts"] = map(int, m.groups())
        elif (m := REASON.match(line)):
            result["reasons"][m.group(2)] += int(m.group(1))
        elif ": left out: " in line:
            label, why = line.split(": left out: ", 1)
            left[label] += 1
            result["whys"][re.sub(r"\d+", "N", why)[:110]] += 1
    if not any(TOTALS.match(line) for line in lines):
        entries = table_entries(path)
        if entries is None:
            result["uncounted"] = True  # tinyxml2 reads what Python's parser refuses
            entries = []
        for label, kind in entries:
            result[kind + "s"] += 1
            if left[label] > 0:
                left[label] -= 1
            else:
                result[kind + "sCarried"] += 1
    code, err = run([tool, "build", stem + ".json", "-o", stem + ".trn"], timeout)
    marks = [m for m in CRASH_MARKS if m in err]
    if code == "timeout" or (isinstance(code, int) and code < 0) or code == 4 or marks:
        result["crash"] = "build: " + (str(code) if not marks else marks[0])
    result["builds"] = code == 0
    if not result["builds"]:
        result["buildError"] = err.strip().splitlines()[-1:] or [""]
    return result


def percent(part, whole):
    return f"{100.0 * part / whole:.1f} %" if whole else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--trainer-pack", default="build/native/tools/trainer-pack")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=int, default=300, help="seconds per command")
    parser.add_argument("--top", type=int, default=12, help="reasons shown")
    parser.add_argument("--why", type=int, default=0, help="also the N most frequent left-out lines, numbers as N")
    parser.add_argument("--tables", action="store_true", help="a line per table")
    args = parser.parse_args()

    paths = sorted(os.path.join(args.folder, f) for f in os.listdir(args.folder) if f.lower().endswith(".ct"))
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda p: measure(p, os.path.abspath(args.trainer_pack), work, args.timeout), paths))

    read = [r for r in results if r["read"]]
    values = sum(r["values"] for r in read)
    usable = sum(r["valuesCarried"] for r in read if r["builds"])
    scripts = sum(r["scripts"] for r in read)
    carried = sum(r["scriptsCarried"] for r in read)
    builds = sum(1 for r in read if r["builds"])
    crashes = [r for r in results if r["crash"]]
    reasons = sum((r["reasons"] for r in read), collections.Counter())

    print(f"tables: {len(paths)}, read by import: {len(read)}, crashed or hung: {len(crashes)}")
    print(f"value entries carried as usable rows: {usable} of {values} ({percent(usable, values)})")
    print(f"scripts carried: {carried} of {scripts} ({percent(carried, scripts)})")
    print(f"descriptions that build: {builds} of {len(read)}")
    for r in read:
        if r.get("uncounted"):
            print(f"not counted: {r['name']}: its XML is read by import but not here")
    print("left out, by import's reasons:")
    for reason, count in reasons.most_common(args.top):
        print(f"  {count:6d}  {reason}")
    for r in crashes:
        print(f"crash: {r['name']}: {r['crash']}")
    for r in read:
        if not r["builds"]:
            print(f"does not build: {r['name']}: {r.get('buildError', [''])[0]}")
    if args.why:
        print("left out, by the line import gives (numbers as N):")
        whys = sum((r["whys"] for r in read), collections.Counter())
        for why, count in whys.most_common(args.why):
            print(f"  {count:6d}  {why}")
    if args.tables:
        for r in results:
            print(f"{r['name']}: read {r['read']}, builds {r['builds']}, values {r['valuesCarried']}/{r['values']}, "
                  f"scripts {r['scriptsCarried']}/{r['scripts']}")
    return 1 if crashes else 0


if __name__ == "__main__":
    sys.exit(main())

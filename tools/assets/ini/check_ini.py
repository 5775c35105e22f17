#!/usr/bin/env python3
"""Checks an INI source before it is packed, with the framework's own rules, so that a slip shows
at build time with its file and line (at run time the framework would empty the whole file).

    check_ini.py <file.ini>      exit 0 when good; else "INI: <file>:<line>: ..." and exit 1

Rules: lines are trimmed of spaces, tabs, CR and LF; empty lines and lines starting with ";" or "#"
are skipped; "[name]" (more than 2 bytes) opens or reopens a section; every other line is
"key = value" with a non-empty key, and a key appears once per section.
"""
import sys


def check(path):
    try:
        text = open(path, "rb").read().decode("utf-8")
    except (OSError, UnicodeDecodeError) as e:
        return [f"INI: {path}: {e}"]
    errors = []
    seen = {"": {}}
    section = ""
    for no, raw in enumerate(text.split("\n"), start=1):
        if no == 1 and raw.startswith("\ufeff"):
            raw = raw[1:]
        line = raw.strip(" \t\r\n")
        if not line or line[0] in ";#":
            continue
        if line[0] == "[":
            if not (line.endswith("]") and len(line) > 2):
                errors.append(f"INI: {path}:{no}: bad section header \"{raw}\"")
                continue
            section = line[1:-1]
            seen.setdefault(section, {})
            continue
        if "=" not in line:
            errors.append(f"INI: {path}:{no}: no \"=\" in \"{raw}\"")
            continue
        key = line.split("=", 1)[0].strip(" \t\r\n")
        if not key:
            errors.append(f"INI: {path}:{no}: empty key in \"{raw}\"")
        elif key in seen[section]:
            errors.append(f"INI: {path}:{no}: key \"{key}\" again (first on line {seen[section][key]})")
        else:
            seen[section][key] = no
    return errors


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[3].strip(), file=sys.stderr)
        sys.exit(2)
    problems = check(sys.argv[1])
    for p in problems:
        print(p, file=sys.stderr)
    sys.exit(1 if problems else 0)

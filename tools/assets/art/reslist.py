#!/usr/bin/env python3
# Writes the resource list: every file under the resource directory (relative, "/" separators, one
# per line, sorted by bytes), zlib-compressed. Stands in for "qzpack list" where that tool is not
# built; the list file itself is left out. The file is only replaced when its content changes.
import os
import sys
import zlib

LIST = "qzfiles.dat"


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: reslist.py <resdir> <out>\n")
        return 2
    root, out = sys.argv[1], sys.argv[2]
    names = []
    for d, dirs, files in os.walk(root):
        dirs.sort()
        for f in files:
            rel = os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
            if rel != LIST and os.path.abspath(os.path.join(d, f)) != os.path.abspath(out):
                names.append(rel)
    data = zlib.compress("".join(n + "\n" for n in sorted(names, key=lambda n: n.encode())).encode("utf-8"), 9)
    if os.path.exists(out) and open(out, "rb").read() == data:
        return 0
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())

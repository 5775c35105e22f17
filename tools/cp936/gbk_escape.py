#!/usr/bin/env python3
# Prints a UTF-8 text as a C++ string literal of its GBK bytes, for the game's own GBK literals (INI
# keys, messages), so that source files stay valid UTF-8:
#   python3 tools/cp936/gbk_escape.py 'ini调试'    ->    "ini\xB5\xF7\xCA\xD4" // ini调试
# Hex escapes are split where the next character is a hex digit.
import subprocess
import sys

text = " ".join(sys.argv[1:]) if len(sys.argv) > 1 else sys.stdin.read().rstrip("\n")
out = '"'
after_escape = False
# The same converter the code page tables come from.
gbk = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP936"], input=text.encode("utf-8"),
                     capture_output=True, check=True).stdout
for byte in gbk:
    ch = chr(byte)
    if byte >= 0x80:
        out += "\\x%02X" % byte
        after_escape = True
        continue
    if after_escape and ch in "0123456789abcdefABCDEF":
        out += '" "'
    after_escape = False
    out += {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t"}.get(ch, ch)
print(out + '" // ' + text)

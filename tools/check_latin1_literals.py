#!/usr/bin/env python3
"""Fails when a Latin-1 text conversion is handed text that is not ASCII.

QLatin1String, QLatin1Char, QLatin1Literal and QString::fromLatin1 read every
byte as one Latin-1 character, so a Chinese literal (UTF-8 in our sources)
comes out garbled ("æç¤º" instead of "提示"). Such text belongs in
QStringLiteral or QString::fromUtf8.

Checked: a string or character literal written directly inside one of these
calls (not one handed to a function whose result the call converts), and a
named constant ("const char *const Caption = "提示";") passed to
one of them, when the constant is defined in the same file or under that
name only.

Usage: check_latin1_literals.py [source root]   (default: the repository)
Exit status 1 and one line per finding when anything is found.
"""

import os
import re
import sys

SOURCE_DIRS = ("common", "platform", "database", "app", "masterdata", "documents", "stock", "pos",
               "promotions", "finance", "reports", "tests", "bench", "tools")
EXTENSIONS = (".cpp", ".h")

CALL = re.compile(r"\b(QLatin1String|QLatin1Char|QLatin1Literal|fromLatin1)\s*\(")
# A C++ string or character literal, with an optional encoding prefix.
LITERAL = re.compile(r'(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')
# const char *const NAME = "..." ...;   const char NAME[] = "...";
NAMED = re.compile(r"\bconst\s+char\s*(?:\*\s*(?:const\s+)?)?(\w+)\s*(?:\[\s*\])?\s*=\s*((?:\s*(?:u8)?\"(?:[^\"\\\n]|\\.)*\")+)\s*;")
IDENTIFIER = re.compile(r"\s*([A-Za-z_]\w*)\s*\)")


def non_ascii(text):
    return any(ord(c) > 127 for c in text)


def strip_comments(text):
    """Blanks out comments, keeping literals and line numbers."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            m = LITERAL.match(text, i)
            if m:
                out.append(m.group(0))
                i = m.end()
                continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


def call_argument(text, start):
    """The text between the parenthesis opened at start and its partner."""
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "\"'":
            m = LITERAL.match(text, i)
            if m:
                i = m.end()
                continue
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
        i += 1
    return text[start + 1:]


def top_level_literals(argument):
    """The literals of an argument that are not inside a nested call: the
    text the conversion itself receives ("a" "b", c ? "d" : "e"), not the
    arguments of a function whose result it receives."""
    found = []
    depth = 0
    i = 0
    while i < len(argument):
        c = argument[i]
        if c in "\"'":
            m = LITERAL.match(argument, i)
            if m:
                if depth == 0:
                    found.append(m.group(0))
                i = m.end()
                continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        i += 1
    return found


def source_files(root):
    for folder in SOURCE_DIRS:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if not d.startswith(".")]
            for name in sorted(filenames):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(dirpath, name)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            files[path] = strip_comments(f.read())

    # Named constants: name -> set of (path, holds non-ASCII).
    constants = {}
    for path, text in files.items():
        for m in NAMED.finditer(text):
            constants.setdefault(m.group(1), set()).add((path, non_ascii(m.group(2))))

    findings = []
    for path, text in files.items():
        for m in CALL.finditer(text):
            open_paren = m.end() - 1
            argument = call_argument(text, open_paren)
            line = text.count("\n", 0, m.start()) + 1
            where = "%s:%d" % (os.path.relpath(path, root), line)
            literals = top_level_literals(argument)
            if any(non_ascii(lit) for lit in literals):
                findings.append("%s: %s holds non-ASCII text: %s" % (where, m.group(1), argument.strip()))
                continue
            name = IDENTIFIER.match(argument + ")")
            if not name or literals:
                continue
            defs = constants.get(name.group(1), set())
            same_file = [bad for (p, bad) in defs if p == path]
            if (same_file and any(same_file)) or (defs and all(bad for (_, bad) in defs)):
                findings.append("%s: %s(%s) names a constant that holds non-ASCII text"
                                % (where, m.group(1), name.group(1)))

    for f in findings:
        print(f)
    if findings:
        print("Latin-1 conversions of non-ASCII text: use QStringLiteral or QString::fromUtf8 instead.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

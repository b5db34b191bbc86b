#!/usr/bin/env python3
"""Fails on a co_await that GCC 12 miscompiles (docs/architecture.md, "The GCC 12 rule").

GCC 12 can destroy a temporary with a destructor built in the full-expression of a co_await
before the coroutine resumes, and destroys an awaited task in a condition too early. So an
awaited expression builds no QString, Json, lambda or other such temporary (bind it to a local
first), and no co_await stands in the condition of an if, while, for or switch. A string literal
passed as an argument counts: the parameters it meets here are strings, built from it.

usage: check_co_await.py ROOT
"""

import os
import re
import sys

FOLDERS = ("app", "platform", "host", "tools", "tests", "server")
# Expressions that build a temporary with a destructor.
TEMPORARIES = [
    (re.compile(r"\bQString(Literal)?\s*\(|\bQString::|\.arg\s*\(|\bQLatin1String\s*\(|\btr\s*\("), "a QString"),
    (re.compile(r"\bstd::string\s*\(|\bQByteArray\s*\("), "a string"),
    # A literal handed to a QString (or std::string) parameter is converted into a temporary.
    (re.compile(r"[(,]\s*\"\""), "a string from a literal"),
    (re.compile(r"\btoJson\s*\(|\bJson\s*[({]"), "a Json"),
    (re.compile(r"\[[^\[\]]*\]\s*(\(|\{|mutable\b|->)"), "a lambda"),
    (re.compile(r"\bQUrl(Query)?\s*\(|\bstd::function\b|\bstd::vector\s*<"), "a temporary object"),
]
CONDITION = re.compile(r"\b(if|while|for|switch)\s*\(")


def without_comments_and_strings(text):
    """The source with comments blanked and string contents emptied, line numbers kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] == '"' and not text.startswith('R"', i - 1):
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append('""')
            i = j + 1
        elif text.startswith('R"', i):
            match = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + match.group(1) + '"', i) if match else -1
            if end < 0:
                out.append(text[i])
                i += 1
                continue
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end + len(match.group(1)) + 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def inside_condition(before):
    """Whether the text before a co_await leaves the parenthesis of an if, while, for or switch open."""
    opened = list(CONDITION.finditer(before))
    if not opened:
        return False
    rest = before[opened[-1].end():]
    return rest.count("(") - rest.count(")") >= 0


def statement_around(code, at):
    """The statement holding position `at`: from the last ; { or } before it to the next ; or {."""
    start = max(code.rfind(";", 0, at), code.rfind("{", 0, at), code.rfind("}", 0, at)) + 1
    end_candidates = [p for p in (code.find(";", at), code.find("{", at)) if p >= 0]
    end = min(end_candidates) if end_candidates else len(code)
    return code[start:at], code[at:end]


def violations(root):
    for top in FOLDERS:
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    code = without_comments_and_strings(source.read())
                for match in re.finditer(r"\bco_await\b", code):
                    line = code.count("\n", 0, match.start()) + 1
                    before, awaited = statement_around(code, match.start())
                    if inside_condition(before):
                        yield f"{path}:{line}: co_await inside a condition; await into a local first"
                        continue
                    for pattern, what in TEMPORARIES:
                        if pattern.search(awaited):
                            yield f"{path}:{line}: the awaited expression builds {what}; bind it to a local first"
                            break


def main():
    found = list(violations(os.path.abspath(sys.argv[1])))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} co_await(s) against the GCC 12 rule")
        return 1
    print("every co_await follows the GCC 12 rule")
    return 0


if __name__ == "__main__":
    sys.exit(main())

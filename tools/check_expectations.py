#!/usr/bin/env python3
"""Shows that a change of the tests changed no expectation.

For every test file (``*_test.cpp`` and ``tests/support/*``) that differs
between a base commit and the work tree (or a second commit), the old and the
new file are read as C++ tokens, with the comments left out. Names of text
constants are turned back into their values: the constants each side's own
file defines and those the test helpers in ``tests/support/`` of the same side
define (``const std::string kName = "...";``, ``std::string(79, '-')``,
literals joined with ``+`` or side by side). The definitions themselves are
dropped, so that a constant moved to tests/support/ counts as unchanged. What
is left is every expected text of the file, once per use: the two sides are
compared as multisets, and what only one side has is printed.

Numbers are compared the same way and printed apart from the texts: a fixture
rewritten in another form may give the same figures a different count.

Usage: tools/check_expectations.py [--base COMMIT] [--head COMMIT] [--numbers]
The base defaults to the merge base of HEAD and main; the head to the work
tree. Tests that only the new side has are listed and left out of the
comparison; a text or test that only the old side has is a difference. The
exit status is 1 when there is one.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

TEXT_TYPES = {"string", "string_view", "char"}


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True, text=True).stdout


def show(commit, path):
    """A file at a commit (None for the work tree), or None when it is not there."""
    if commit is None:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return None
    try:
        return git("show", f"{commit}:{path}")
    except subprocess.CalledProcessError:
        return None


# ---------------------------------------------------------------------------
# Tokens: ("str", text), ("num", text), ("id", name), ("op", text).

def tokenize(source):
    tokens = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if c.isspace():
            i += 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "#" and source[source.rfind("\n", 0, i) + 1:i].strip() == "":
            # A preprocessor line: its include names are no expectations.
            end = source.find("\n", i)
            while end > 0 and source[end - 1] == "\\":
                end = source.find("\n", end + 1)
            i = n if end < 0 else end
        elif source.startswith('R"', i):
            open_paren = source.find("(", i)
            delim = source[i + 2:open_paren]
            close = source.find(")" + delim + '"', open_paren)
            raw = source[open_paren + 1:close]
            tokens.append(("str", raw.encode("unicode_escape").decode("ascii")))
            i = close + len(delim) + 2
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            body = source[i + 1:j]
            tokens.append(("str" if c == '"' else "chr", body))
            i = j + 1
        elif c.isdigit() or (c == "." and i + 1 < n and source[i + 1].isdigit()):
            m = re.compile(r"[0-9.]+(?:[eE][-+]?[0-9]+)?[A-Za-z]*|0[xX][0-9A-Fa-f']+").match(source, i)
            tokens.append(("num", m.group(0)))
            i = m.end()
        elif c.isalpha() or c == "_":
            m = re.compile(r"[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*").match(source, i)
            name = re.sub(r"\s+", "", m.group(0))
            tokens.append(("id", name))
            i = m.end()
        elif source.startswith("::", i):
            tokens.append(("op", "::"))
            i += 2
        else:
            tokens.append(("op", c))
            i += 1
    return tokens


def last_name(qualified):
    return qualified.split("::")[-1]


# ---------------------------------------------------------------------------
# Text constants and their values.

def value_of(expr, names):
    """The text an expression stands for, or None: literals, known names,
    std::string(count, 'c') and "+" between them."""
    parts = []
    i = 0
    expect_value = True
    while i < len(expr):
        kind, text = expr[i]
        if expect_value:
            if kind == "str":
                parts.append(text)
                i += 1
                # literals side by side are one
                while i < len(expr) and expr[i][0] == "str":
                    parts.append(expr[i][1])
                    i += 1
            elif kind == "id" and last_name(text) in names:
                parts.append(names[last_name(text)])
                i += 1
            elif kind == "id" and last_name(text) == "string" and i + 5 < len(expr) and \
                    expr[i + 1] == ("op", "(") and expr[i + 2][0] == "num" and \
                    expr[i + 3] == ("op", ",") and expr[i + 4][0] == "chr" and \
                    expr[i + 5] == ("op", ")"):
                parts.append(expr[i + 4][1] * int(expr[i + 2][1].rstrip("uUlLzZ")))
                i += 6
            else:
                return None
            expect_value = False
        else:
            if expr[i] != ("op", "+"):
                return None
            expect_value = True
            i += 1
    return "".join(parts) if parts and not expect_value else None


def definitions(tokens):
    """The text constants a file defines: (name, value tokens, start, end) for
    `... std::string kName = expr;`, `... char* kName = expr;` and
    `... std::string kName(count, 'c');` at any depth."""
    found = []
    for i, (kind, text) in enumerate(tokens):
        if kind != "id" or not re.fullmatch(r"k[A-Z0-9]\w*", text):
            continue
        # The declaration's type: a text type and a const before the name.
        j = i - 1
        typed = False
        while j >= 0 and (tokens[j][0] == "id" or tokens[j] == ("op", "*")):
            word = last_name(tokens[j][1]) if tokens[j][0] == "id" else "*"
            if word in TEXT_TYPES:
                typed = True
            if word not in TEXT_TYPES | {"const", "constexpr", "inline", "static", "*"}:
                break
            j -= 1
        if not typed or i + 1 >= len(tokens):
            continue
        start = j + 1
        if tokens[i + 1] == ("op", "="):
            k = i + 2
            depth = 0
            while k < len(tokens) and not (tokens[k] == ("op", ";") and depth == 0):
                if tokens[k] in (("op", "("), ("op", "{"), ("op", "[")):
                    depth += 1
                elif tokens[k] in (("op", ")"), ("op", "}"), ("op", "]")):
                    depth -= 1
                k += 1
            found.append((text, tokens[i + 2:k], start, k + 1))
        elif tokens[i + 1] == ("op", "(") and i + 5 < len(tokens) and tokens[i + 5] == ("op", ")"):
            expr = [("id", "std::string")] + tokens[i + 1:i + 6]
            found.append((text, expr, start, i + 7))
    return found


def constants(token_lists, known=None):
    """The value of every text constant the files define (later files win),
    built on the known ones."""
    names = dict(known or {})
    pending = [d for tokens in token_lists for d in definitions(tokens)]
    # Constants may be built from others: resolve until nothing changes.
    for _ in range(5):
        for name, expr, _, _ in pending:
            value = value_of(expr, names)
            if value is not None:
                names[name] = value
    return names


# ---------------------------------------------------------------------------
# The expectations of a file.

def test_spans(tokens):
    """{test name: (first token, one past the last)} of each TEST(Suite, Name)
    and its body."""
    spans = {}
    for i, (kind, text) in enumerate(tokens):
        if kind != "id" or text not in ("TEST", "TEST_F", "TEST_P") or i + 5 >= len(tokens):
            continue
        if tokens[i + 1] != ("op", "(") or tokens[i + 3] != ("op", ","):
            continue
        name = f"{tokens[i + 2][1]}.{tokens[i + 4][1]}"
        k = i
        while k < len(tokens) and tokens[k] != ("op", "{"):
            k += 1
        depth = 0
        while k < len(tokens):
            if tokens[k] == ("op", "{"):
                depth += 1
            elif tokens[k] == ("op", "}"):
                depth -= 1
                if depth == 0:
                    break
            k += 1
        spans[name] = (i, k + 1)
    return spans


def expectations(source, support_names, leave_out_tests=()):
    """The texts and numbers of a file, and the names of its tests. The tests
    named in leave_out_tests are left out."""
    tokens = tokenize(source)
    own = definitions(tokens)
    names = constants([tokens], support_names)
    dropped = set()
    for _, _, start, end in own:
        dropped.update(range(start, end))
    # using-declarations name constants without using them
    for i, (kind, text) in enumerate(tokens):
        if (kind, text) == ("id", "using"):
            k = i
            while k < len(tokens) and tokens[k] != ("op", ";"):
                k += 1
            dropped.update(range(i, k + 1))
    spans = test_spans(tokens)
    for name in leave_out_tests:
        if name in spans:
            dropped.update(range(*spans[name]))
    kept = [t for i, t in enumerate(tokens) if i not in dropped]

    texts = collections.Counter()
    numbers = collections.Counter()
    i = 0
    while i < len(kept):
        kind, text = kept[i]
        # A run of values joined by + (or side by side) is one text.
        j = i
        if kind in ("str", "id"):
            k = i
            run = []
            while k < len(kept):
                piece = value_of([kept[k]], names) if kept[k][0] in ("str", "id") else None
                if piece is None:
                    break
                run.append(piece)
                k += 1
                while k < len(kept) and kept[k][0] == "str":
                    run.append(kept[k][1])
                    k += 1
                if k + 1 < len(kept) and kept[k] == ("op", "+") and kept[k + 1][0] in ("str", "id") \
                        and value_of([kept[k + 1]], names) is not None:
                    k += 1
                    continue
                break
            if run:
                texts["".join(run)] += 1
                i = k
                continue
        if kind == "num":
            numbers[text] += 1
        i = j + 1
    return texts, numbers, set(spans)


def support_constants(commit, support_files):
    sources = [show(commit, path) for path in support_files]
    return constants([tokenize(s) for s in sources if s])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base", help="the commit to compare with (default: merge base with main)")
    parser.add_argument("--head", help="the commit to check (default: the work tree)")
    parser.add_argument("--numbers", action="store_true", help="print the numbers that differ too")
    args = parser.parse_args()

    os.chdir(git("rev-parse", "--show-toplevel").strip())
    base = args.base or git("merge-base", "HEAD", "main").strip()
    head = args.head

    diff_args = ["diff", "--name-status", "-M", base] + ([head] if head else [])
    changed = []
    for line in git(*diff_args).splitlines():
        fields = line.split("\t")
        status, paths = fields[0], fields[1:]
        old_path, new_path = (paths[0], paths[-1])
        if status.startswith("A"):
            old_path = None
        if status.startswith("D"):
            new_path = None
        path = new_path or old_path
        if path.endswith("_test.cpp") or path.startswith("tests/support/"):
            changed.append((old_path, new_path))

    def support_list(commit):
        if commit is None:
            listing = git("ls-files", "tests/support").splitlines()
            listing += git("ls-files", "--others", "--exclude-standard", "tests/support").splitlines()
        else:
            listing = git("ls-tree", "-r", "--name-only", commit, "tests/support").splitlines()
        return [p for p in listing if p.endswith(".h")]

    old_names = support_constants(base, support_list(base))
    new_names = support_constants(head, support_list(head))

    differing = 0
    adding = 0
    number_files = 0
    print(f"Expected texts of the changed test files, {base[:10]} -> {head or 'work tree'}")
    for old_path, new_path in changed:
        old_source = show(base, old_path) if old_path else ""
        new_source = show(head, new_path) if new_path else ""
        _, _, old_tests = expectations(old_source or "", old_names)
        _, _, new_tests = expectations(new_source or "", new_names)
        added_tests = new_tests - old_tests
        removed_tests = old_tests - new_tests
        old_texts, old_numbers, _ = expectations(old_source or "", old_names)
        new_texts, new_numbers, _ = expectations(new_source or "", new_names, added_tests)
        only_old = old_texts - new_texts
        only_new = new_texts - old_texts
        label = new_path or old_path
        if old_path and new_path and old_path != new_path:
            label = f"{old_path} -> {new_path}"
        numbers_differ = (old_numbers - new_numbers) or (new_numbers - old_numbers)
        note = "  (numbers differ)" if numbers_differ else ""
        if added_tests:
            note += f"  (new tests, left out: {', '.join(sorted(added_tests))})"
        if not only_old and not only_new and not removed_tests:
            print(f"  same   {label}: {sum(new_texts.values())} texts{note}")
        elif not only_old and not removed_tests:
            adding += 1
            print(f"  ADDED  {label}: every old text kept, new ones{note}")
            for text, count in sorted(only_new.items()):
                print(f"      + {count}x \"{text}\"")
        else:
            differing += 1
            print(f"  DIFFER {label}{note}")
            for name in sorted(removed_tests):
                print(f"      - test {name}")
            for text, count in sorted(only_old.items()):
                print(f"      - {count}x \"{text}\"")
            for text, count in sorted(only_new.items()):
                print(f"      + {count}x \"{text}\"")
        if numbers_differ:
            number_files += 1
            if args.numbers:
                for text, count in sorted((old_numbers - new_numbers).items()):
                    print(f"      number - {count}x {text}")
                for text, count in sorted((new_numbers - old_numbers).items()):
                    print(f"      number + {count}x {text}")
    print(f"{len(changed)} files compared: {differing} with an old text or test missing, "
          f"{adding} with texts added only, {number_files} with numbers that differ"
          + ("" if args.numbers or not number_files else " (--numbers lists them)"))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())

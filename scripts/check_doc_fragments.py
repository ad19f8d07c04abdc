"""Every C++ fragment in the given Markdown files must be a run of whole lines of one example's
source (compared without leading and trailing white space), so the documentation shows only code
that the build compiles.

Usage: check_doc_fragments.py <examples folder> <markdown file>...
"""
import glob
import os
import re
import sys

FENCE = re.compile(r"^```(?:cpp|c\+\+)\s*\n(.*?)^```", re.MULTILINE | re.DOTALL)


def normalised(lines):
    return [line.strip() for line in lines]


def contains_run(haystack, needle):
    return any(haystack[i:i + len(needle)] == needle for i in range(len(haystack) - len(needle) + 1))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    examples, documents = sys.argv[1], sys.argv[2:]
    sources = {}
    for path in glob.glob(os.path.join(examples, "*", "*.cpp")):
        with open(path) as source:
            sources[path] = normalised(source.read().splitlines())
    failures = 0
    checked = 0
    for document in documents:
        with open(document) as markdown:
            text = markdown.read()
        for match in FENCE.finditer(text):
            checked += 1
            fragment = normalised(match.group(1).splitlines())
            if not any(contains_run(lines, fragment) for lines in sources.values()):
                failures += 1
                line = text.count("\n", 0, match.start()) + 1
                print("%s:%d: fragment not found in any example under %s" % (document, line, examples))
    if checked == 0:
        print("no C++ fragments found in %s" % ", ".join(documents))
        failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

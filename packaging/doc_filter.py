#!/usr/bin/env python3
"""Shows a header to doxygen with its plain comments as documentation comments.

The runtime's headers document every declaration with ordinary // comments. For the API
reference the file's opening comment becomes the file's description, a comment block before a
declaration becomes that declaration's, and a comment after a member or enumerator on its line
becomes that member's. Comments inside function bodies and separator lines stay as they are.
Usage: doc_filter.py ROOT OUT_DIR HEADER... (each header, named under ROOT, is written to the
same name under OUT_DIR).
"""
import os
import re
import sys

TYPE_SCOPE = re.compile(r'^\s*(template\s*<.*>\s*)?(struct|class|union|enum|namespace|extern\s+"C")\b')
TRAILING = re.compile(r'^(\s*[^/\s].*?[;,{])(\s+)// (.*)$')
SEPARATOR = re.compile(r'^\s*// ?[-=*]{4,}')


def convert(lines):
    out = []
    scopes = []  # True for a type or namespace scope, False for a function body
    opening = True
    previous = ''
    for line in lines:
        stripped = line.strip()
        in_body = any(not s for s in scopes)
        if opening:
            if stripped.startswith('//'):
                text = stripped[2:]
                out.append(('/// @file' + '\n///' + text) if not out else '///' + text)
                continue
            opening = False
        if not in_body and stripped.startswith('// ') and not SEPARATOR.match(line):
            line = line.replace('// ', '/// ', 1)
        elif not in_body:
            m = TRAILING.match(line)
            if m and not stripped.startswith('#'):
                line = f'{m.group(1)}{m.group(2)}///< {m.group(3)}'
        code = line.split('//', 1)[0]
        for ch in code:
            if ch == '{':
                scopes.append(bool(TYPE_SCOPE.match(code) or TYPE_SCOPE.match(previous)))
            elif ch == '}' and scopes:
                scopes.pop()
        if code.strip():
            previous = code
        out.append(line)
    return out


def main():
    root, out_dir = sys.argv[1], sys.argv[2]
    for header in sys.argv[3:]:
        with open(header, encoding='utf-8') as f:
            lines = f.read().split('\n')
        target = os.path.join(out_dir, os.path.relpath(header, root))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'w', encoding='utf-8') as f:
            f.write('\n'.join(convert(lines)))


if __name__ == '__main__':
    main()

#!/usr/bin/env bash
# Prints the structure figures a maintainer watches: calls of the services'
# free getters outside the hub (src/app) per folder, the platform's state
# kept for the whole process outside its System (namespace-scope variables
# named g_..., and statics in functions that are not constants), the
# largest source files, the files over 700 lines, the member functions
# declared by the largest classes (60 at most each), and the functions over
# 80 lines. Getter declarations, definitions and comment lines are not
# counted. The last two read the code with comments, strings and
# preprocessor lines blanked: a class's count is every member function its
# class body declares, inline or not, but for deleted ones; a function's
# length is the lines between its braces, lambdas and local classes
# included; braces after "=" are data, not functions.
set -euo pipefail
cd "$(dirname "$0")/.."

getters='Render|TextureLibrary|EffectLibrary|MaterialLibrary|ObjectRegistry|GlobalTimer|Kernel|AnimationCache|EffectManager|SoundManager|AVIPlayer1|AVIPlayer|MusicPlayer|PhysicsWorld|GameData|RenderObjectLoader|InputManager|InterfaceManager|WeaponManager|AIManager|LevelSlot|CurrentLevel|Settings|CameraSource|FlameSource|TextLookup|PhysicDataMaker|SkyDevice|ImpactSound|SceneList|DynamicList|RenderList|DynamicRenderList'

calls=$(git grep -nE "\bGet(${getters})\(\)" -- 'src/*.cpp' 'src/*.h' |
  grep -v '^src/app/' |
  grep -vE '^[^:]+:[0-9]+:\s*//' |
  grep -vE '^[^:]+:[0-9]+:\s*(inline\s+)?(const\s+)?[A-Za-z0-9_:<>]+[ *&]+Get[A-Za-z0-9]+\(\)\s*(const\s*)?(;|\{|$)' || true)
echo "free getter calls outside the hub: $(printf '%s' "$calls" | grep -c . || true)"
printf '%s\n' "$calls" | { grep . || true; } | cut -d/ -f2 | sort | uniq -c | sort -rn | sed 's/^/  /'

globals=$(git grep -nE '^[A-Za-z][A-Za-z0-9_:<>, ]* g_[A-Za-z0-9_]+ *(=|;|\{)|^\s+static [^(]*(=|;|\{)|^\s+static [^=]*\);$' \
  -- 'src/platform/*.cpp' ':!src/platform/System.cpp' | grep -vE 'static_assert|static (constexpr|const) ' || true)
echo "platform globals outside its System: $(printf '%s' "$globals" | grep -c . || true)"
printf '%s\n' "$globals" | { grep . || true; } | sed 's/^/  /'

echo "largest source files:"
git ls-files 'src/*.cpp' 'src/*.h' | xargs wc -l | grep -v ' total$' | sort -rn | sed -n 1,5p | sed 's/^/  /'
over=$(git ls-files 'src/*.cpp' 'src/*.h' | xargs wc -l | grep -v ' total$' | awk '$1 > 700' | wc -l)
echo "files over 700 lines: $over"

python3 - << 'PYTHON'
import re, subprocess

def strip(text):
    """Blanks comments, strings, char literals and preprocessor lines, keeping newlines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append(' \n'); i += 2; continue
                out.append(' '); i += 1
            continue
        if c == '\n':
            out.append(c); i += 1; line_start = True; continue
        if c in ' \t':
            out.append(c); i += 1; continue
        line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                out.append(' '); i += 1
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join(ch if ch == '\n' else ' ' for ch in text[i:j])); i = j
            continue
        m = re.match(r'R"([^(]*)\(', text[i:i + 20])
        if m:
            end = text.find(')' + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + ''.join(ch if ch == '\n' else ' ' for ch in text[i + 2:j])); i = j
            continue
        if c in '"\'':
            # a digit separator (1'000) is no literal
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() and text[i-1].isdigit():
                out.append(' '); i += 1; continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (min(j, n) - i - 1) + c); i = j + 1
            continue
        out.append(c); i += 1
    return ''.join(out)

CONTROL = re.compile(r'\b(if|for|while|switch|catch|do|else|try|return)\b')
TYPE_HEAD = re.compile(r'^\s*(template\s*<.*>\s*)?(class|struct|union|enum|namespace|extern)\b', re.S)

def long_functions(path, limit):
    text = strip(open(path, encoding='utf-8', errors='replace').read())
    stack = []  # (kind, start line, name)
    head_start = 0
    found = []
    line = 1
    for i, c in enumerate(text):
        if c == '\n':
            line += 1
        elif c in ';':
            head_start = i + 1
        elif c == '{':
            head = text[head_start:i]
            in_fn = any(k == 'fn' for k, _, _ in stack)
            if in_fn:
                kind = 'blk'
            elif TYPE_HEAD.match(head) or '(' not in head or re.search(r'=\s*$', head) or re.search(r'\]\s*=', head):
                kind = 'scope' if (TYPE_HEAD.match(head) or '(' not in head) and not re.search(r'=\s*$', head) else 'data'
            else:
                kind = 'fn'
            name = ''
            if kind == 'fn':
                m = re.findall(r'([~A-Za-z_][A-Za-z0-9_:~<>=!+\-*/\[\]]*)\s*\(', head)
                m = [n for n in m if not n.startswith('__')]
                name = m[0] if m else '?'
            stack.append((kind, line, name))
            head_start = i + 1
        elif c == '}':
            if stack:
                kind, start, name = stack.pop()
                if kind == 'fn' and not any(k == 'fn' for k, _, _ in stack):
                    lines = line - start - 1
                    if lines > limit:
                        found.append((lines, path, start, name))
            head_start = i + 1
        elif c == ':' and text[i - 1:i + 1] != '::' and text[i:i + 2] != '::':
            # access specifiers and labels end a head
            head = text[head_start:i].strip()
            if head in ('public', 'private', 'protected'):
                head_start = i + 1
    return found

def class_methods(paths, cls):
    for path in paths:
        text = strip(open(path, encoding='utf-8', errors='replace').read())
        m = re.search(r'\b(class|struct)\s+' + re.escape(cls) + r'\b[^;{]*\{', text)
        if not m:
            continue
        i = m.end()
        depth, stmt, count = 1, '', 0
        while i < len(text) and depth > 0:
            c = text[i]
            if c == '{':
                if depth == 1:
                    head = stmt.strip()
                    # a nested type or a member's initialiser, else an
                    # inline body
                    if not TYPE_HEAD.match(head) and '(' in head:
                        count += is_method(head)
                        stmt = ''
                depth += 1
            elif c == '}':
                depth -= 1
            elif depth == 1:
                if c == ';':
                    count += is_method(stmt)
                    stmt = ''
                else:
                    stmt += c
                    if re.fullmatch(r'(public|private|protected)\s*:', stmt.strip()):
                        stmt = ''
            i += 1
        return count, path
    return None, None

def is_method(stmt):
    s = ' '.join(stmt.split())
    if not s or TYPE_HEAD.match(s) or re.match(r'(using|typedef|friend|static_assert)\b', s):
        return 0
    if re.search(r'=\s*delete$', s):
        return 0
    if 'operator' in s:
        return 1
    before = s.split('=')[0]
    # parentheses inside template arguments (std::function<void()>) are types
    depth, plain = 0, ''
    for ch in before:
        if ch == '<': depth += 1
        elif ch == '>': depth = max(0, depth - 1)
        elif depth == 0: plain += ch
    if re.search(r'\(\s*\*', plain):
        return 0
    return 1 if '(' in plain else 0


files = subprocess.run(['git', 'ls-files', 'src/*.cpp', 'src/*.h'], capture_output=True, text=True).stdout.split()
headers = [f for f in files if f.endswith('.h')]
print('member functions of the largest classes (goal: 60 at most):')
for cls in ('CPGameObject', 'CPCar', 'CPRender', 'CPLevel'):
    count, path = class_methods(headers, cls)
    print(f'  {count if count is not None else "?":>4} {cls} ({path})')
found = []
for f in files:
    found += long_functions(f, 80)
print(f'functions over 80 lines: {len(found)}')
for lines, path, start, name in sorted(found, reverse=True):
    print(f'  {lines:>4} {path}:{start} {name}')
PYTHON

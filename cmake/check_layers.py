#!/usr/bin/env python3
"""The layer check: every include of the tree's sources, resolved on the
include path of the target that compiles it, must keep four rules.

- No include from a lower floor upward.  The platform (platform/) stands on
  the system alone: it includes nothing of the floors above it.  Inside it,
  platform/base includes nothing of the layer and platform/db only the base
  (the database stands below PlatCore).
- No include into another library's src/: a file of <lib>/src/ is private
  to the folder <lib>; its own tests under <lib>/ see it, and so do the
  benchmarks and fuzz targets (bench/, fuzz/) that name its core.
- No product code on the test kit: a file outside the test side (testkit/,
  suite/, bench/, fuzz/ and every tests/ folder) includes nothing of it,
  and a target outside it links none of its targets.
- No two libraries whose product code includes each other's headers
  (directly or round a longer loop): a library is the highest folder below
  a top folder with a CMakeLists.txt, its subfolders included.

  check_layers.py <source top> <layer map>   (the map: cmake/layer_map.cmake)
  check_layers.py --self-test                 (plants each fault in a small tree)
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = ('.c', '.cc', '.cpp', '.cxx', '.h', '.hh', '.hpp')


def read_map(path):
    """The targets of the map by name: folder and properties as lists."""
    targets = {}
    current = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'target':
                current = targets[fields[1]] = {'dir': fields[2]}
            elif current is not None:
                current[fields[0]] = [x for x in fields[1:] if x]
    return targets


class IncludePaths:
    """A target's include folders as the compiler gets them: its own, and
    the public ones of everything it links, followed through the links."""
    GENEX = re.compile(r'^\$<TARGET_PROPERTY:([^,>]+),([A-Z_]+)>$')

    def __init__(self, targets):
        self.targets = targets
        self.public = {}

    def _folders(self, values, seen):
        out = []
        for value in values:
            m = self.GENEX.match(value)
            if m:
                name, prop = m.groups()
                if prop == 'INTERFACE_INCLUDE_DIRECTORIES':
                    out += self.interface(name, seen)
                elif name in self.targets:
                    out += self._folders(self.targets[name].get(prop, []), seen)
                continue
            m = re.match(r'^\$<BUILD_INTERFACE:(.*)>$', value)
            if m:
                value = m.group(1)
            if not value.startswith('$<'):
                out.append(value)
        return out

    def interface(self, name, seen=None):
        seen = set() if seen is None else seen
        if name in self.public:
            return self.public[name]
        if name not in self.targets or name in seen:
            return []
        seen.add(name)
        t = self.targets[name]
        out = self._folders(t.get('INTERFACE_INCLUDE_DIRECTORIES', []), seen)
        for link in t.get('INTERFACE_LINK_LIBRARIES', []):
            if not link.startswith('$<'):
                out += self.interface(link, seen)
        self.public[name] = out
        return out

    def of(self, name):
        t = self.targets[name]
        out = self._folders(t.get('INCLUDE_DIRECTORIES', []), set())
        for link in t.get('LINK_LIBRARIES', []):
            m = re.match(r'^\$<BUILD_INTERFACE:(.*)>$', link)
            out += self.interface(m.group(1) if m else link)
        return list(dict.fromkeys(os.path.realpath(d) for d in out if os.path.isdir(d)))


class Tree:
    def __init__(self, top):
        self.top = os.path.realpath(top)

    def rel(self, path):
        """The path below the top, or None outside the tree (a build folder counts as outside)."""
        path = os.path.realpath(path)
        if not path.startswith(self.top + os.sep):
            return None
        rel = path[len(self.top) + 1:]
        if rel.split('/')[0].startswith(('build', '.')):
            return None
        return rel


def test_side(rel):
    parts = rel.split('/')
    return parts[0] in ('testkit', 'suite', 'bench', 'fuzz') or 'tests' in parts[:-1]


def private_owner(rel):
    """The library folder whose src/ holds `rel`, or None."""
    m = re.match(r'^(.*?)/src/', rel)
    return m.group(1) if m else None


def fault(including, included):
    """Why `including` may not include `included` (both below the top), or None."""
    if including.startswith('platform/') and not test_side(including):
        if not included.startswith('platform/'):
            return 'the platform includes a floor above it'
        if including.startswith('platform/base/') and not included.startswith('platform/base/'):
            return 'the platform base includes the layer above it'
        if including.startswith('platform/db/') and not included.startswith(('platform/db/', 'platform/base/')):
            return 'PlatDb includes the platform above it'
    owner = private_owner(included)
    if owner and not including.startswith(owner + '/') and including.split('/')[0] not in ('bench', 'fuzz'):
        return 'includes the src/ of another library (' + owner + ')'
    if test_side(included) and not test_side(including):
        return 'product code includes the test kit'
    return None


def public_folders(tree):
    """Every include/ folder of the tree: where an include that the target's
    path does not find (it would not build) is looked for, so that a fault
    is named before a build could fail on it."""
    found = []
    for folder, subfolders, _ in os.walk(tree.top):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith(('build', '.')) or folder != tree.top)
        if os.path.basename(folder) == 'include':
            found.append(folder)
            subfolders[:] = []
    return found


def check(top, map_path):
    tree = Tree(top)
    faults = set()
    fallback = public_folders(tree)
    targets = read_map(map_path)
    paths = IncludePaths(targets)
    parsed = {}    # file -> its includes
    resolved = {}  # (quote, name, folder of the file, include path) -> the file found
    relative = {}  # file -> its path below the top

    def includes_of(path):
        if path not in parsed:
            found = []
            try:
                with open(path, encoding='utf-8', errors='replace') as f:
                    for line in f:
                        if '#' in line:
                            m = INCLUDE.match(line)
                            if m:
                                found.append(m.groups())
            except OSError:
                pass
            parsed[path] = found
        return parsed[path]

    def rel(path):
        if path not in relative:
            relative[path] = tree.rel(path)
        return relative[path]

    # Every file of the tree, walked once: an include is looked for in the
    # tree's folders only (what the system's folders hold is not checked).
    by_name = {}
    for folder, subfolders, names in os.walk(tree.top):
        subfolders[:] = [d for d in subfolders if not d.startswith('.') and
                         not (folder == tree.top and d.startswith('build'))]
        for n in names:
            by_name.setdefault(n, set()).add(os.path.join(folder, n))

    def find(name, folders):
        candidates = by_name.get(os.path.basename(name))
        if not candidates:
            return None
        for d in folders:
            candidate = os.path.normpath(os.path.join(d, name))
            if candidate in candidates:
                return os.path.realpath(candidate)
        return None

    def note(including, quote, name, included, why):
        close = '>' if quote == '<' else quote
        faults.add(f'{including}: #include {quote}{name}{close} ({included}): {why}')

    checked = set()  # (file, include path) pairs already followed
    edges = set()    # (including, included) of product code
    for target_name, target in targets.items():
        dirs = tuple(d for d in paths.of(target_name) if rel(d))
        todo = []
        for source in target.get('SOURCES', []):
            path = source if os.path.isabs(source) else os.path.join(target['dir'], source)
            if path.endswith(SOURCE_ENDINGS) and rel(path):
                todo.append(os.path.realpath(path))
        while todo:
            path = todo.pop()
            if (path, dirs) in checked:
                continue
            checked.add((path, dirs))
            including = rel(path)
            folder = os.path.dirname(path)
            for quote, name in includes_of(path):
                key = (quote, name, folder if quote == '"' else None, dirs)
                if key not in resolved:
                    found = find(name, ((folder,) if quote == '"' else ()) + dirs)
                    if not found:
                        elsewhere = find(name, fallback)
                        if elsewhere and rel(elsewhere):
                            resolved[key] = ('elsewhere', elsewhere)
                        else:
                            resolved[key] = None
                    else:
                        resolved[key] = ('found', found)
                hit = resolved[key]
                if not hit or not rel(hit[1]):
                    continue  # the system's or an outside library's
                why = fault(including, rel(hit[1]))
                if why:
                    note(including, quote, name, rel(hit[1]), why)
                if not test_side(including) and not test_side(rel(hit[1])):
                    edges.add((including, rel(hit[1])))
                if hit[0] == 'found':
                    todo.append(hit[1])
    faults.update(test_kit_links(tree, targets))
    faults.update(folder_cycles(tree, edges))
    return sorted(faults)


def library_folder(tree, rel, cache={}):
    """The library `rel` belongs to: the highest folder below a top folder
    (platform/db, imaging/adjunct) whose CMakeLists.txt holds it, so that a
    library's parts in subfolders count as the library; a file of a top
    folder's own library (paperdesk/src/...) belongs to that top folder."""
    folder = os.path.dirname(rel)
    if folder not in cache:
        parts = folder.split('/')
        found = next(('/'.join(parts[:n]) for n in range(2, len(parts) + 1)
                      if os.path.isfile(os.path.join(tree.top, *parts[:n], 'CMakeLists.txt'))), parts[0])
        cache[folder] = found
    return cache[folder]


def folder_cycles(tree, edges):
    """Library folders whose product code includes each other's headers,
    directly or round a longer loop: one example include for each step."""
    graph = {}
    for including, included in edges:
        a, b = library_folder(tree, including), library_folder(tree, included)
        if a != b:
            graph.setdefault(a, {}).setdefault(b, f'{including} -> {included}')
    # Strongly connected folders (Tarjan, iterative).
    index, low, stack, on, found = {}, {}, [], set(), []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on.add(child)
                    work.append((child, iter(sorted(graph.get(child, {})))))
                elif child in on:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    faults = []
    for group in found:
        steps = [graph[a][b] for a in group for b in group if b in graph.get(a, {})]
        faults.append(f'{", ".join(group)}: include each other ({"; ".join(sorted(steps))})')
    return faults


def test_kit_links(tree, targets):
    """Product targets that link a target of the test side, directly or
    through what they link."""
    def side(name):
        """A target of the test side: in its folder, of its sources, or a
        test, benchmark or fuzz program (by the folder it is built into)."""
        t = targets[name]
        where = tree.rel(t['dir'])
        if where is None or test_side(where + '/x'):
            return True
        out = t.get('RUNTIME_OUTPUT_DIRECTORY', [''])[0]
        if os.path.basename(out) in ('tests', 'bench', 'fuzz'):
            return True
        # A program not built into the program folder is a tool of the
        # build (it draws pictures, makes a database), never installed.
        if t.get('TYPE') == ['EXECUTABLE'] and os.path.basename(out) != 'bin':
            return True
        sources = [x for x in t.get('SOURCES', []) if x.endswith(SOURCE_ENDINGS)]
        return bool(sources) and all(
            test_side(where + '/' + x) or (os.path.isabs(x) and tree.rel(x) and test_side(tree.rel(x)))
            for x in sources)

    reach = {}

    def linked(name, seen):
        if name in reach:
            return reach[name]
        found = set()
        for link in targets[name].get('LINK_LIBRARIES', []) + targets[name].get('INTERFACE_LINK_LIBRARIES', []):
            m = re.match(r'^\$<LINK_ONLY:(.*)>$', link)
            link = m.group(1) if m else link
            if link in targets and link not in seen:
                seen.add(link)
                found |= {link} | linked(link, seen)
        reach[name] = found
        return found

    faults = []
    for name in targets:
        if not side(name) and tree.rel(targets[name]['dir']) is not None:
            kit = sorted(t for t in linked(name, {name}) if side(t))
            if kit:
                faults.append(f'{tree.rel(targets[name]["dir"])}: {name} links the test kit ({", ".join(kit)})')
    return faults


def self_test():
    """Plants each kind of fault in a small tree and expects the check to name it."""
    files = {
        'platform/base/include/plat/export.h': '',
        'platform/db/include/plat/db.h': '#include <plat/export.h>\n',
        'platform/db/src/db.cpp': '#include <plat/db.h>\n#include "local.h"\n#include <vector>\n',
        'platform/db/src/local.h': '',
        'platform/core/include/plat/core.h': '#include <plat/db.h>\n',
        'platform/core/src/core.cpp': '#include <plat/core.h>\n',
        'imaging/lib/include/lib/lib.h': '#include <plat/core.h>\n',
        'imaging/lib/src/private.h': '',
        'imaging/lib/src/lib.cpp': '#include <lib/lib.h>\n#include "private.h"\n',
        'imaging/lib/tests/lib_test.cpp': '#include <private.h>\n#include <testkit/kit.h>\n',
        'bench/lib/lib_bench.cpp': '#include <private.h>\n',
        'tools/app/main.cpp': '#include <lib/lib.h>\n#include <app/app.h>\n',
        'tools/app/include/app/app.h': '#include <lib/lib.h>\n',
        'testkit/include/testkit/kit.h': '#include <lib/lib.h>\n',
        'imaging/lib/CMakeLists.txt': '',
        'tools/app/CMakeLists.txt': '',
    }
    dirs = {
        'PlatDb': ('platform/db', ['platform/db/include', 'platform/base/include']),
        'PlatCore': ('platform/core', ['platform/core/include', 'platform/db/include', 'platform/base/include']),
        'Lib': ('imaging/lib', ['imaging/lib/include', 'imaging/lib/src', 'tools/app/include', 'platform/core/include',
                                'platform/db/include', 'platform/base/include']),
        'lib_tests': ('imaging/lib/tests', ['imaging/lib/include', 'imaging/lib/src', 'testkit/include',
                                            'platform/core/include', 'platform/db/include',
                                            'platform/base/include']),
        'lib_bench': ('bench/lib', ['imaging/lib/include', 'imaging/lib/src', 'platform/core/include',
                                    'platform/db/include', 'platform/base/include']),
        'app': ('tools/app', ['tools/app/include', 'imaging/lib/include', 'testkit/include', 'imaging/lib/src',
                              'platform/core/include', 'platform/db/include', 'platform/base/include']),
    }
    sources = {'PlatDb': ['src/db.cpp'], 'PlatCore': ['src/core.cpp'], 'Lib': ['src/lib.cpp'],
               'lib_tests': ['lib_test.cpp'], 'lib_bench': ['lib_bench.cpp'], 'app': ['main.cpp']}
    plants = [
        ('platform/core/src/core.cpp', '#include <lib/lib.h>\n', 'the platform includes a floor above it'),
        ('platform/db/src/db.cpp', '#include <plat/core.h>\n', 'PlatDb includes the platform above it'),
        ('tools/app/main.cpp', '#include <private.h>\n', 'includes the src/ of another library (imaging/lib)'),
        ('tools/app/main.cpp', '#include "../../imaging/lib/src/private.h"\n',
         'includes the src/ of another library (imaging/lib)'),
        ('tools/app/main.cpp', '#include <testkit/kit.h>\n', 'product code includes the test kit'),
        ('imaging/lib/include/lib/lib.h', '#include <testkit/kit.h>\n', 'product code includes the test kit'),
        ('link', '', 'app links the test kit (kit)'),
        ('imaging/lib/src/lib.cpp', '#include <app/app.h>\n', 'include each other'),
    ]
    failures = []
    for planted in [None] + plants:
        with tempfile.TemporaryDirectory() as top:
            for rel, text in files.items():
                if planted and planted[0] == rel:
                    text += planted[1]
                os.makedirs(os.path.dirname(os.path.join(top, rel)), exist_ok=True)
                with open(os.path.join(top, rel), 'w') as f:
                    f.write(text)
            map_path = os.path.join(top, 'build-map.txt')
            with open(map_path, 'w') as f:
                for name, (folder, includes) in dirs.items():
                    f.write(f'target\t{name}\t{top}/{folder}\n')
                    f.write('SOURCES\t' + '\t'.join(sources[name]) + '\n')
                    f.write('INCLUDE_DIRECTORIES\t' + '\t'.join(f'{top}/{d}' for d in includes) + '\n')
                    if planted and planted[0] == 'link' and name == 'app':
                        f.write('LINK_LIBRARIES\tLib\tkit\n')
                f.write(f'target\tkit\t{top}/testkit\n')
            found = check(top, map_path)
            if planted is None:
                if found:
                    failures.append('the clean tree fails: ' + '; '.join(found))
            elif not any(planted[2] in f and (f.startswith(planted[0] + ':') or planted[0] == 'link' or
                                             f.startswith('imaging/lib, tools/app:')) for f in found):
                failures.append(f'{planted[0]} + {planted[1].strip()}: expected "{planted[2]}", got {found}')
    for f in failures:
        print('self-test:', f)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ['--self-test']:
        return self_test()
    if len(argv) != 3:
        print(__doc__)
        return 2
    faults = check(argv[1], argv[2])
    if faults:
        print('the layer check fails:\n  ' + '\n  '.join(faults))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

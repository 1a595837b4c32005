#!/usr/bin/env python3
"""Holds the #include lines of the system's code, its platform and its hosts to the table of
allowed edges below: a part includes its own files, the parts its row names, and the standard
library or the outside libraries its row allows; nothing else. The parts of the system's own code
are linked one way (the table has no loop among them), a writer's stage (a folder of export/)
includes no other stage, and no host reaches GDAL, OGR, CPL or PROJ
but through platform/, not even through a header of platform/ that it includes.

    check_includes.py ROOT        exit 0 when every edge is allowed; else each offence, and 1
"""
import os
import re
import sys

# Each file belongs to the first part whose pattern its path matches.
PARTS = [
    ("errors", r"errors/"),
    ("form", r"dialog/(Form|Controls)\.(h|cpp)$"),
    ("module", r"command/(Mod_PublicFunctions|Identity)\.(h|cpp)$"),
    ("export", r"export/"),
    ("dialog", r"dialog/"),
    ("command", r"command/"),
    ("platform/excel", r"platform/excel/"),
    ("platform/<tech>", r"platform/[^/]+/"),
    ("platform", r"platform/"),
    ("hosts/<host>", r"hosts/[^/]+/"),
]

# The system's own code, linked one way: each part, then what it may include besides itself.
CORE = {
    "errors": ["platform", "platform/excel"],
    "form": ["platform", "platform/excel"],
    "module": ["errors", "form", "platform", "platform/excel"],
    "export": ["module", "errors", "platform", "platform/excel"],
    "dialog": ["export", "module", "form", "errors", "platform", "platform/excel"],
    "command": ["dialog", "module", "form", "errors", "platform", "platform/excel"],
}

ALLOWED = dict(CORE)
ALLOWED.update({
    # The interfaces, the spreadsheet's automation model among them.
    "platform": ["platform/excel"],
    "platform/excel": ["platform"],
    # The implementations, one a technology.
    "platform/memory": ["platform", "platform/excel"],
    "platform/geometry": ["platform", "platform/excel"],
    "platform/posix": ["platform", "platform/excel"],
    "platform/libpq": ["platform", "platform/excel"],
    "platform/console": ["platform", "platform/excel", "platform/posix"],
    "platform/sheet": ["platform", "platform/excel", "platform/posix"],
    "platform/gdal": ["platform", "platform/excel", "platform/geometry", "platform/posix",
                      "platform/libpq"],
    "platform/qt": ["platform", "platform/excel", "platform/posix", "platform/sheet"],
    # QGIS's OGR provider reads through GDAL on the caller's thread: GDAL's word on a shape it
    # could not read is taken by platform/gdal's error collector.
    "platform/qgis": ["platform", "platform/excel", "platform/geometry", "platform/gdal"],
    # The hosts: the system's code, the platform, and what they share.
    "hosts/options": ["platform", "platform/gdal"],
    "hosts/qtview": ["command", "dialog", "module", "form", "errors", "platform",
                     "platform/excel", "platform/qt"],
    "hosts/cli": ["command", "export", "module", "errors", "platform", "platform/excel",
                  "hosts/options", "platform/console", "platform/gdal", "platform/geometry",
                  "platform/posix", "platform/sheet"],
    "hosts/desktop": ["command", "dialog", "export", "module", "form", "errors", "platform",
                      "platform/excel", "hosts/options", "hosts/qtview", "platform/console",
                      "platform/gdal", "platform/geometry", "platform/posix", "platform/qt",
                      "platform/sheet"],
    "hosts/qgis": ["command", "dialog", "export", "module", "form", "errors", "platform",
                   "platform/excel", "hosts/qtview", "platform/gdal", "platform/geometry",
                   "platform/posix", "platform/qgis", "platform/qt"],
})

# Outside headers a part may include: the standard library everywhere; others where named.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
exception execution filesystem format forward_list fstream functional future initializer_list
iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())
# What only platform/ may reach: a host includes none of these, even through a header of ours.
PLATFORM_ONLY = re.compile(r"^(gdal|ogr|cpl_|proj|geos|libpq-fe|sqlite3)")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def part_of(path):
    for name, pattern in PARTS:
        match = re.match(pattern, path)
        if match:
            if name == "platform/<tech>" or name == "hosts/<host>":
                return "/".join(path.split("/")[:2])
            return name
    return None


def other_stage(path, target):
    """Whether a file in a stage's folder of export/ includes a file of another stage's folder."""
    own, other = path.split("/"), target.split("/")
    return len(own) > 2 and len(other) > 2 and other[0] == "export" and own[1] != other[1]


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        return INCLUDE.findall(source.read())


def loop_among(parts):
    """A loop in the allowed edges among these parts, or None."""
    seen, stack = set(), []

    def visit(node):
        if node in stack:
            return stack[stack.index(node):] + [node]
        if node in seen:
            return None
        seen.add(node)
        stack.append(node)
        for target in parts.get(node, []):
            if target in parts:
                found = visit(target)
                if found:
                    return found
        stack.pop()
        return None

    for node in parts:
        found = visit(node)
        if found:
            return found
    return None


def main(root):
    offences = []
    loop = loop_among(CORE)
    if loop:
        offences.append("the table links the system's code in a loop: " + " -> ".join(loop))
    files = []
    for top in ("command", "dialog", "export", "errors", "platform", "hosts"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    files.append(os.path.relpath(os.path.join(folder, name), root))
    edges = {path: includes(root, path) for path in files}

    # Whether a header of ours reaches an outside header only platform/ may include.
    reaches = {}

    def reaches_platform_only(path, trail=()):
        if path in reaches:
            return reaches[path]
        reaches[path] = None
        for kind, target in edges.get(path, []):
            if kind == "<" and PLATFORM_ONLY.match(target):
                reaches[path] = [path, "<" + target + ">"]
                break
            if kind == '"' and target in edges:
                deeper = reaches_platform_only(target)
                if deeper:
                    reaches[path] = [path] + deeper
                    break
        return reaches[path]

    for path in sorted(files):
        part = part_of(path)
        if part is None:
            continue
        allowed = ALLOWED.get(part)
        if allowed is None:
            offences.append(f"{path}: the part {part} has no row in the table")
            continue
        core_or_interfaces = part in CORE or part in ("platform", "platform/excel")
        for kind, target in edges[path]:
            if kind == '"':
                target_part = part_of(target)
                if target_part != part and target_part not in allowed:
                    offences.append(f"{path}: {part} may not include {target} ({target_part})")
                elif part == "export" and other_stage(path, target):
                    offences.append(f"{path}: a writer's stage may not include another's, {target}")
                elif part.startswith("hosts/") and target in edges:
                    trail = reaches_platform_only(target)
                    if trail:
                        offences.append(f"{path}: a host reaches {trail[-1]} through " +
                                        " -> ".join(trail[:-1]))
            elif core_or_interfaces and target not in STANDARD:
                offences.append(f"{path}: {part} may include the standard library and "
                                f"platform/'s interfaces only, not <{target}>")
            elif part.startswith("hosts/") and PLATFORM_ONLY.match(target):
                offences.append(f"{path}: a host reaches <{target}> but through platform/")
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))

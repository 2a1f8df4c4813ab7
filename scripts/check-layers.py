#!/usr/bin/env python3
"""Fails on an #include that crosses the layer map (scripts/layers.txt) or reaches into another
folder's internal header. Usage: check-layers.py [ROOT] (default: the current folder)."""
import os
import re
import sys

SOURCE_ROOTS = ("platform", "engine", "entities", "framework", "shell", "games", "setup", "tools",
                "devtools")
SIDE_FOLDERS = ("tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
INTERNAL = re.compile(r'(Internal|Impl)\.h$')


def read_map(path):
    direct = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, lower = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: lower folders'")
            direct[folder.strip()] = lower.split()
    for folder, lower in direct.items():
        for name in lower:
            if name not in direct:
                sys.exit(f"{path}: {folder} names {name}, which the map does not list")
    return direct


def closure(direct):
    allowed = {}

    def walk(folder, seen):
        if folder in allowed:
            return allowed[folder]
        if folder in seen:
            sys.exit(f"layer map: {folder} is in a cycle")
        result = set()
        for name in direct[folder]:
            result.add(name)
            result |= walk(name, seen | {folder})
        allowed[folder] = result
        return result

    for folder in direct:
        walk(folder, set())
    return allowed


def owner(path, folders):
    """The map folder a path belongs to, and whether it sits in that folder's tests/bench/fuzz."""
    parts = path.split("/")
    side = False
    for i, part in enumerate(parts):
        if part in SIDE_FOLDERS:
            parts = parts[:i]
            side = True
            break
    else:
        parts = parts[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in folders:
            return candidate, side
        parts = parts[:-1]
    return None, side


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    direct = read_map(os.path.join(root, "scripts", "layers.txt"))
    allowed = closure(direct)
    problems = []
    for top in SOURCE_ROOTS:
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                folder, side = owner(path, direct)
                if folder is None:
                    problems.append(f"{path}: its folder is not in scripts/layers.txt")
                    continue
                may = allowed[folder] | {folder}
                if side:
                    may = may | {"platform/testing"} | allowed["platform/testing"]
                with open(os.path.join(root, path), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue  # a header beside the file
                        target = m.group(1)
                        target_folder, _ = owner(target, direct)
                        if target_folder is None:
                            if target.split("/")[0] in SOURCE_ROOTS:
                                problems.append(f"{path}:{number}: includes {target}, whose folder "
                                                "is not in scripts/layers.txt")
                            continue
                        if INTERNAL.search(target) and target_folder != folder:
                            problems.append(f"{path}:{number}: includes {target}, internal to "
                                            f"{target_folder}")
                        elif target_folder not in may:
                            problems.append(f"{path}:{number}: {folder} may not include "
                                            f"{target} ({target_folder} is not below it in "
                                            "scripts/layers.txt)")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

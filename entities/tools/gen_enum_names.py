#!/usr/bin/env python3
"""Writes entities/EnumNameTables.cpp and entities/EnumIds.h from entities/tools/enum_names.txt.

The value-to-name lists of the entity layer (trace verbs, events, responses, VINs, moves, game
states, board locations, classes, phases) and the event and response id constants are long
tables; generating the C++ from the one plain source beside this script keeps the names and
values from drifting. Edit enum_names.txt, then run

    python3 entities/tools/gen_enum_names.py [--tables FILE] [--output DIR] [--check]

--tables names the source (default: enum_names.txt beside this script); --output the folder the
two files go to (default: the entities folder). The files are written as the tree keeps its
sources, formatted by the pinned clang-format (CLANG_FORMAT, default clang-format-14). With
--check nothing is written: the script says whether the files in the output folder are what it
would write, and exits 1 when they are not, 77 when clang-format is missing (the entities'
CTest check runs it so). The script checks every count it can (trace verbs and generic events
exactly 1-32 and 1-49, ids in order, one short code per response, six response blocks and five
characters a game, names that are identifiers and used once) and stops with a message when the
tables disagree with themselves.
"""

import argparse
import os
import re
import subprocess
import sys

GAMES = [("9mm", "Nine Men's Morris"), ("Mancala", "Mancala"), ("Gomoku", "Gomoku")]
NIL_EVENT = 2147483647
NO_PREREQ = 2147483647
HERE = os.path.dirname(os.path.abspath(__file__))
ENTITIES = os.path.dirname(HERE)


class TablesError(Exception):
    pass


class MissingFormatter(TablesError):
    pass


def read_sections(path):
    """{title: [(line number, value, rest of the line)]} in file order."""
    sections = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            title = re.fullmatch(r"\[(.+)\]", line)
            if title:
                current = title.group(1)
                if current in sections:
                    raise TablesError(f"{path}:{number}: the table [{current}] comes twice")
                sections[current] = []
                continue
            entry = re.fullmatch(r"(-?\d+) (\S.*)", line)
            if current is None or not entry:
                raise TablesError(f"{path}:{number}: not a value and a name: {line!r}")
            sections[current].append((number, int(entry.group(1)), entry.group(2)))
    return sections


def pairs_of(sections, title):
    if title not in sections:
        raise TablesError(f"no table [{title}]")
    return [(value, name) for _, value, name in sections[title]]


def consecutive(pairs, what):
    values = [v for v, _ in pairs]
    if not values or values != list(range(values[0], values[0] + len(values))):
        raise TablesError(f"{what}: the ids are not consecutive")


def response_blocks(sections, key, path):
    """The game's response blocks in file order: (vin name, vin id, first id, last id, names, codes)."""
    blocks = []
    for title, lines in sections.items():
        m = re.fullmatch(re.escape(key) + r" responses: (.+), VIN (\d+)", title)
        if not m:
            continue
        names, codes = [], []
        for number, value, rest in lines:
            parts = rest.split(" ")
            if len(parts) != 2:
                raise TablesError(f"{path}:{number}: a response needs a name and a short code")
            names.append(parts[0])
            codes.append(parts[1])
        consecutive([(v, None) for _, v, _ in lines], title)
        blocks.append((m.group(1), int(m.group(2)), lines[0][1], lines[-1][1], names, codes))
    if len(blocks) != 6:
        raise TablesError(f"{key}: expected six response blocks, found {len(blocks)}")
    return blocks


def read_tables(path):
    sections = read_sections(path)
    common = pairs_of(sections, "generic events")
    if [v for v, _ in common] != list(range(1, 50)):
        raise TablesError("the generic events are not exactly 1-49")

    tables = {}
    tables["trace verbs"] = pairs_of(sections, "trace verbs")
    if [v for v, _ in tables["trace verbs"]] != list(range(1, 33)):
        raise TablesError("expected the 32 trace verbs 1-32")
    tables["event classes"] = pairs_of(sections, "event classes")
    tables["message phases"] = pairs_of(sections, "message phases")
    tables["on off only"] = pairs_of(sections, "on off only")
    tables["player modes"] = pairs_of(sections, "player modes")

    per_game = {}
    for key, name in GAMES:
        game = {}
        game["vin names"] = pairs_of(sections, f"{key} vin names")
        game["move kinds"] = pairs_of(sections, f"{key} move kinds")
        game["game states"] = pairs_of(sections, f"{key} game states")
        game["board locations"] = pairs_of(sections, f"{key} board locations")
        own = pairs_of(sections, f"{key} events")
        consecutive(own, f"{name} events")
        events_all = [(NIL_EVENT, "kNilEvent")] + common + own
        game["event names"] = events_all
        short = []
        for value, full in events_all:
            if value == NIL_EVENT:
                short.append((value, "Nil Event"))
            elif value == 43:
                short.append((value, full))  # its short name keeps the leading k
            else:
                short.append((value, full[1:] if full.startswith("k") else full))
        game["event short names"] = short
        blocks = response_blocks(sections, key, path)
        names = [(NO_PREREQ, "NoPrereqResponse")]
        codes = [(NO_PREREQ, "NoPrereqResponse")]
        for vin, vin_id, first, last, block_names, block_codes in blocks:
            if vin_id != 6:
                codes.append((NO_PREREQ, block_codes[0][0] + "D"))
        for vin, vin_id, first, last, block_names, block_codes in blocks:
            ids = range(first, last + 1)
            names.extend(zip(ids, block_names))
            codes.extend(zip(ids, block_codes))
        if len(codes) - len(names) != 5:
            raise TablesError(f"{name}: expected five characters")
        game["response names"] = names
        game["response codes"] = codes
        game["blocks"] = blocks
        game["own events"] = own
        per_game[key] = game
    return common, tables, per_game


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def pairs_array(name, pairs):
    out = [f"constexpr TNamePair {name}[] = {{"]
    for value, text in pairs:
        out.append(f"    {{{value}, {c_string(text)}}},")
    out.append("};")
    return "\n".join(out)


def tables_text(common, tables, per_game):
    lines = [
        "// Generated by entities/tools/gen_enum_names.py; do not edit by hand.",
        "// The value-to-name pairs of every list, in the order they are appended.",
        "",
        '#include "entities/EnumNameList.h"',
        "",
        "#include <cstddef>",
        "#include <cstdint>",
        "",
        "namespace {",
        "",
        "struct TNamePair {",
        "    int32_t value;",
        "    const char* name;",
        "};",
        "",
        "template <std::size_t N>",
        "void AppendPairs(CEnumNameList& list, const TNamePair (&pairs)[N]) {",
        "    for (const TNamePair& pair : pairs) {",
        "        list.Append(pair.value, pair.name); // a pair that finds no memory is skipped",
        "    }",
        "}",
        "",
        pairs_array("kTraceVerbs", tables["trace verbs"]),
        "",
        pairs_array("kEventClasses", tables["event classes"]),
        "",
        pairs_array("kMessagePhases", tables["message phases"]),
        "",
        pairs_array("kOnOffOnly", tables["on off only"]),
        "",
        "// Never consulted; the values are ours.",
        pairs_array("kPlayerModes", tables["player modes"]),
        "",
    ]
    lists = [
        ("event names", "EventNames", "gEventNames"),
        ("event short names", "EventShortNames", "gEventShortNames"),
        ("response names", "ResponseNames", "gResponseNames"),
        ("response codes", "ResponseCodes", "gResponseCodes"),
        ("vin names", "VINNames", "gVINNames"),
        ("move kinds", "MoveKinds", "gMoveKindNames"),
        ("game states", "GameStates", "gGameStateNames"),
        ("board locations", "BoardLocations", "gBoardLocationNames"),
    ]
    for key, _ in GAMES:
        for table, suffix, _ in lists:
            lines.append(pairs_array(f"k{key}{suffix}", per_game[key][table]))
            lines.append("")
    lines.append("// Lists every game fills alike.")
    lines.append("void AppendSharedNames() {")
    lines.append("    AppendPairs(gEventClassNames, kEventClasses);")
    lines.append("    AppendPairs(gPlayerModeNames, kPlayerModes);")
    lines.append("    AppendPairs(gMessagePhaseNames, kMessagePhases);")
    lines.append("    AppendPairs(gOnOffOnlyNames, kOnOffOnly);")
    lines.append("}")
    lines.append("")
    lines.append("} // namespace")
    lines.append("")
    lines.append("void AppendTraceVerbNames() { AppendPairs(gTraceVerbNames, kTraceVerbs); }")
    for key, _ in GAMES:
        lines.append("")
        lines.append(f"void Build{key}NameTables() {{")
        for table, suffix, target in lists:
            lines.append(f"    AppendPairs({target}, k{key}{suffix});")
        lines.append("    AppendSharedNames();")
        lines.append("    gEnumNameTablesBuilt = 1;")
        lines.append("}")
    return "\n".join(lines) + "\n"


def ids_text(common, per_game):
    lines = [
        "#pragma once",
        "// Generated by entities/tools/gen_enum_names.py; do not edit by hand.",
        "// The event ids and response ids of the three games under their trace names.",
        "",
        "#include <cstdint>",
        "",
        "// Events every game shares, and no event at all.",
        "enum : int32_t {",
        f"    kNilEvent = {NIL_EVENT},",
    ]
    lines += [f"    {name} = {value}," for value, name in common]
    lines.append("};")
    seen = {name: value for value, name in common}
    seen["kNilEvent"] = NIL_EVENT
    titles = {"9mm": "Nine Men's Morris", "Mancala": "Mancala", "Gomoku": "Gomoku"}
    for key, _ in GAMES:
        lines.append("")
        lines.append(f"// {titles[key]} events.")
        lines.append("enum : int32_t {")
        for value, name in per_game[key]["own events"]:
            if name in seen and seen[name] != value:
                raise TablesError(f"event name {name} has two values")
            seen[name] = value
            lines.append(f"    {name} = {value},")
        lines.append("};")
    lines.append("")
    lines.append("// The response that means no prerequisite, and the default click response.")
    lines.append(f"enum : int32_t {{ kNoPrereqResponse = {NO_PREREQ} }};")
    for key, _ in GAMES:
        for vin, vin_id, first, last, names, _codes in per_game[key]["blocks"]:
            lines.append("")
            lines.append(f"// {vin} (VIN {vin_id}), {titles[key]}.")
            lines.append("enum : int32_t {")
            for value, name in zip(range(first, last + 1), names):
                if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                    raise TablesError(f"response name {name!r} is no identifier")
                if name in seen:
                    raise TablesError(f"name {name} is used twice")
                seen[name] = value
                lines.append(f"    {name} = {value},")
            lines.append("};")
    return "\n".join(lines) + "\n"


def formatted(text, name, clang_format):
    """The text as the pinned clang-format lays out the file `name` of the entities folder."""
    try:
        result = subprocess.run([clang_format, "--style=file", "--assume-filename=" + os.path.join(ENTITIES, name)],
                                input=text, capture_output=True, text=True, check=False)
    except FileNotFoundError:
        raise MissingFormatter(f"{clang_format} is not installed (make deps); it formats the files written")
    if result.returncode != 0:
        raise TablesError(f"{clang_format} failed on {name}: {result.stderr.strip()}")
    return result.stdout


def first_difference(want, have):
    for number, (a, b) in enumerate(zip(want.splitlines(), have.splitlines()), 1):
        if a != b:
            return f"line {number}: {b!r} where {a!r} is written"
    return f"{len(have.splitlines())} lines where {len(want.splitlines())} are written"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--tables", default=os.path.join(HERE, "enum_names.txt"))
    parser.add_argument("--output", default=ENTITIES)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args(argv[1:])
    clang_format = os.environ.get("CLANG_FORMAT") or "clang-format-14"
    try:
        common, tables, per_game = read_tables(args.tables)
        files = {
            "EnumNameTables.cpp": formatted(tables_text(common, tables, per_game), "EnumNameTables.cpp", clang_format),
            "EnumIds.h": formatted(ids_text(common, per_game), "EnumIds.h", clang_format),
        }
    except MissingFormatter as error:
        # The check cannot be made here; CTest counts exit 77 as skipped.
        print(f"gen_enum_names: {error}", file=sys.stderr)
        return 77 if args.check else 1
    except TablesError as error:
        print(f"gen_enum_names: {error}", file=sys.stderr)
        return 1
    if args.check:
        stale = []
        for name, text in files.items():
            path = os.path.join(args.output, name)
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    have = f.read()
            except FileNotFoundError:
                have = ""
            if have != text:
                stale.append(f"{path}: {first_difference(text, have)}")
        if stale:
            print("gen_enum_names: not what the tables give (run the script):\n  " + "\n  ".join(stale), file=sys.stderr)
            return 1
        print(f"gen_enum_names: {', '.join(files)} are what {os.path.basename(args.tables)} gives")
        return 0
    for name, text in files.items():
        path = os.path.join(args.output, name)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

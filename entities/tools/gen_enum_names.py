#!/usr/bin/env python3
"""Writes entities/EnumNameTables.cpp and entities/EnumIds.h from the design document.

The value-to-name lists of the entity layer (trace verbs, events, responses, VINs, moves, game
states, board locations, classes, phases) are long hand-kept tables; generating the C++ from the
one written source keeps the names and values from drifting. Run it after the document changes:

    python3 entities/tools/gen_enum_names.py DOCUMENT.md [OUTPUT_DIR]

DOCUMENT.md is the markdown file that holds the sections "Events, event ids and the event queue"
and "Enumeration name tables"; OUTPUT_DIR defaults to the entities folder beside this script.
The script checks every count it can (ids against names, short codes against names) and stops
with a message when the document disagrees with itself.
"""

import os
import re
import sys

GAMES = [("9mm", "Nine Men's Morris"), ("Mancala", "Mancala"), ("Gomoku", "Gomoku")]
NIL_EVENT = 2147483647
NO_PREREQ = 2147483647


class DocumentError(Exception):
    pass


def section(text, title):
    """The body of the level-1 heading that ends with `title`, up to the next level-1 heading."""
    match = re.search(r"^# [^\n]*" + re.escape(title) + r"\s*$", text, re.M)
    if not match:
        raise DocumentError(f"no section titled {title!r}")
    rest = text[match.end():]
    end = re.search(r"^# ", rest, re.M)
    return rest[: end.start()] if end else rest


def line_after(body, label):
    """The text of the line (or bullet) that starts with `label`, without the label."""
    for line in body.splitlines():
        stripped = line.lstrip("- ").strip()
        if stripped.startswith(label):
            return stripped[len(label):]
    raise DocumentError(f"no line starting with {label!r}")


def value_name_pairs(text):
    """`0 "NoType", 1 "Special"` -> [(0, 'NoType'), (1, 'Special')]; also ranges with "to"."""
    pairs = []
    pattern = re.compile(r'(\d+)(?:-(\d+))?\s+"([^"]*)"(?:\s+to\s+"([^"]*)")?')
    for m in pattern.finditer(text):
        lo = int(m.group(1))
        if m.group(2) is None:
            pairs.append((lo, m.group(3)))
            continue
        hi = int(m.group(2))
        first, last = m.group(3), m.group(4)
        stem = re.match(r"(.*?)(\d+)$", first)
        if not stem or last is None or int(stem.group(2)) != lo or not last.endswith(str(hi)):
            raise DocumentError(f"cannot expand the range {m.group(0)!r}")
        pairs.extend((v, f"{stem.group(1)}{v}") for v in range(lo, hi + 1))
    return pairs


def quoted(text):
    return re.findall(r'"([^"]*)"', text)


def id_name_pairs(text):
    """`1 `kEMNoGame`, 2 `kEMUserTurn`` -> [(1, 'kEMNoGame'), ...]."""
    return [(int(v), n) for v, n in re.findall(r"(\d+)\s+`([^`]+)`", text)]


def game_lines(body, heading):
    """The three per-game bullets that follow `heading` (a line of the body)."""
    lines = body.splitlines()
    start = next(i for i, l in enumerate(lines) if l.strip().startswith(heading))
    result = {}
    for line in lines[start + 1:]:
        m = re.match(r"- (Nine Men's Morris|Gomoku|Mancala)(?: events [\d-]+)?: (.*)", line)
        if not m:
            break
        result[m.group(1)] = m.group(2)
    if len(result) != 3:
        raise DocumentError(f"expected three games after {heading!r}, found {sorted(result)}")
    return result


def expand_codes(text):
    """`AE1, AE2, AF, AN, then A1-A79, AM, A80-A83` -> the list of codes in order."""
    codes = []
    for token in re.split(r",\s*", text.replace("then ", "")):
        token = token.strip().rstrip(".")
        if token.startswith('"'):
            codes.append(token.strip('"'))
            continue
        m = re.fullmatch(r"([A-Z]+)(\d+)-([A-Z]+)(\d+)", token)
        if m:
            if m.group(1) != m.group(3):
                raise DocumentError(f"range {token!r} changes its prefix")
            codes.extend(f"{m.group(1)}{n}" for n in range(int(m.group(2)), int(m.group(4)) + 1))
        elif re.fullmatch(r"[A-Z]+\d*", token):
            codes.append(token)
        else:
            raise DocumentError(f"cannot read the short code {token!r}")
    return codes


def responses(body):
    """Per game: the list of VIN blocks (vin name, vin id, first id, last id, names, codes)."""
    lines = body.splitlines()
    blocks = {name: [] for _, name in GAMES}
    game = None
    pattern = re.compile(r"- (.+?) \(VIN (\d+)\), ids (\d+)-(\d+), prefix `([^`]+)`: (.*?)\. "
                         r"Short codes (.*), in id order\.$")
    for line in lines:
        header = re.fullmatch(r"(Nine Men's Morris|Gomoku|Mancala):", line.strip())
        if header:
            game = header.group(1)
            continue
        m = pattern.match(line.strip())
        if not m or game is None:
            continue
        vin, vin_id, first, last, prefix, suffixes, codes = m.groups()
        first, last = int(first), int(last)
        names = [prefix + s.strip() for s in suffixes.split(",")]
        codes = expand_codes(codes)
        if len(names) != last - first + 1:
            raise DocumentError(f"{vin}: {len(names)} names for ids {first}-{last}")
        if len(codes) != len(names):
            raise DocumentError(f"{vin}: {len(codes)} short codes for {len(names)} names")
        blocks[game].append((vin, int(vin_id), first, last, names, codes))
    for game, found in blocks.items():
        if len(found) != 6:
            raise DocumentError(f"{game}: expected six response blocks, found {len(found)}")
    return blocks


def read_document(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    events = section(text, "Events, event ids and the event queue")
    enums = section(text, "Enumeration name tables")

    common = id_name_pairs(line_after(events, "Generic events 1-49"))
    if [v for v, _ in common] != list(range(1, 50)):
        raise DocumentError("the generic events are not exactly 1-49")

    tables = {}
    tables["trace verbs"] = list(enumerate(quoted(line_after(enums, "Trace verbs (1-32, in order):")), 1))
    if len(tables["trace verbs"]) != 32:
        raise DocumentError("expected 32 trace verbs")
    tables["event classes"] = value_name_pairs(line_after(enums, "Event classes (every game):"))
    phases_line = line_after(enums, "Message phases (every game):")
    phases, on_off = phases_line.split("On, off, only (every game):")
    tables["message phases"] = value_name_pairs(phases)
    tables["on off only"] = value_name_pairs(on_off)

    per_game = {}
    vins = game_lines(enums, "VIN names")
    moves = game_lines(enums, "Move kinds:")
    states = game_lines(enums, "Game states:")
    locations = game_lines(enums, "Board locations:")
    own_events = game_lines(enums, "The game's own events:")
    blocks = responses(enums)
    for key, name in GAMES:
        game = {}
        game["vin names"] = value_name_pairs(vins[name])
        game["move kinds"] = value_name_pairs(moves[name])
        game["game states"] = value_name_pairs(states[name])
        game["board locations"] = value_name_pairs(locations[name])
        own = id_name_pairs(own_events[name])
        span = re.search(rf"- {re.escape(name)} events (\d+)-(\d+):", enums)
        lo, hi = int(span.group(1)), int(span.group(2))
        if [v for v, _ in own] != list(range(lo, hi + 1)):
            raise DocumentError(f"{name}: own events are not exactly {lo}-{hi}")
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
        names = [(NO_PREREQ, "NoPrereqResponse")]
        codes = [(NO_PREREQ, "NoPrereqResponse")]
        for vin, vin_id, first, last, block_names, block_codes in blocks[name]:
            if vin_id != 6:
                codes.append((NO_PREREQ, block_codes[0][0] + "D"))
        for vin, vin_id, first, last, block_names, block_codes in blocks[name]:
            ids = range(first, last + 1)
            names.extend(zip(ids, block_names))
            codes.extend(zip(ids, block_codes))
        if len(codes) - len(names) != 5:
            raise DocumentError(f"{name}: expected five characters")
        game["response names"] = names
        game["response codes"] = codes
        game["blocks"] = blocks[name]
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


def write_tables(common, tables, per_game, out_dir):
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
        pairs_array("kPlayerModes", [(0, "NoPlayers"), (1, "1Player"), (2, "2Player")]),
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
    path = os.path.join(out_dir, "EnumNameTables.cpp")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def write_ids(common, per_game, out_dir):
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
                raise DocumentError(f"event name {name} has two values")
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
                    raise DocumentError(f"response name {name!r} is no identifier")
                if name in seen:
                    raise DocumentError(f"name {name} is used twice")
                seen[name] = value
                lines.append(f"    {name} = {value},")
            lines.append("};")
    path = os.path.join(out_dir, "EnumIds.h")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir = argv[2] if len(argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        common, tables, per_game = read_document(argv[1])
        written = [write_tables(common, tables, per_game, out_dir), write_ids(common, per_game, out_dir)]
    except DocumentError as error:
        print(f"gen_enum_names: {error}", file=sys.stderr)
        return 1
    for key, _ in GAMES:
        counts = {t: len(per_game[key][t]) for t in ("event names", "response names", "response codes")}
        print(f"{key}: {counts}")
    for path in written:
        print(f"wrote {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Compiles every source file and header under src/, tools/, tests/ and bench/ on its own, syntax only, with the
flags its build gives it, so that a file that leans on a neighbour's includes fails here. The builds compile files
in batches (unity build), where a header one file includes is seen by the files after it in the batch; a
developer's file-by-file build sees no such help. A header is checked through a source file whose first include it
is (its own .cpp, as a rule), or else compiled on its own with the flags of a source file that includes it.

The flags come from the build folder's compile_commands.json: a batch's entry is expanded into the files it
includes, each compiled with the batch's command. Generated headers (moc output, message tables) must exist, so
the build folder must have been built, with the tests and benchmarks configured. The fuzzers (tests/fuzz) are left
out: only the clang build makes them, one file to a target, which is its own batch.

Compiling every file alone costs about as much processor time as all the rest of the tests together, so a file
is compiled again only when something that decides the result has changed since it was last seen to pass: its
command, the compiler, or the content of any file it includes, system headers included (the preprocessor lists
them; a file whose list is unchanged and whose files all read the same compiles the same). What passed is kept
in scripts/compile-alone-verified.txt, written with --record; a file missing from it, or whose fingerprint
differs, is compiled. --all compiles every file whatever the record says.

Usage: compile_alone_check.py --build build/demo [--jobs N] [--all] [--record]
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
CHECKED_FOLDERS = [ROOT / "src", ROOT / "tools", ROOT / "tests", ROOT / "bench"]
# Built by the clang build alone, each fuzzer alone in its target.
UNCHECKED_FOLDERS = [ROOT / "tests" / "fuzz"]
RECORD = ROOT / "scripts" / "compile-alone-verified.txt"
# What a unity batch file holds: one line per source, as CMake writes it.
UNITY_INCLUDE = re.compile(r'^#include "(.+)"$', re.MULTILINE)
# A file's first include directive, and whether it names a header of the project ("...").
FIRST_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.MULTILINE)
# Flags that write files or pull a precompiled header in: a syntax check must do neither.
FLAGS_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
FLAGS_ALONE = {"-c", "-MD", "-MMD", "-Winvalid-pch"}


def in_checked_folder(path: pathlib.Path) -> bool:
    return (any(folder in path.parents for folder in CHECKED_FOLDERS) and
            not any(folder in path.parents for folder in UNCHECKED_FOLDERS))


def checked(path: pathlib.Path) -> bool:
    return path.suffix == ".cpp" and in_checked_folder(path)


def on_disk(suffix: str):
    return {path.resolve() for folder in CHECKED_FOLDERS for path in folder.rglob("*" + suffix)
            if in_checked_folder(path.resolve())}


def own_flags(arguments, compiled: pathlib.Path, directory: str):
    """The command's flags without the compiled file, outputs, dependency files and precompiled headers."""
    flags, skip = [], False
    for position, argument in enumerate(arguments):
        following = arguments[position + 1] if position + 1 < len(arguments) else ""
        if skip:
            skip = False
        elif argument in FLAGS_WITH_VALUE or (argument == "-include" and "cmake_pch" in following) or (
                argument == "-Xclang" and ("pch" in following)):
            skip = True
        elif argument in FLAGS_ALONE or argument.startswith("-g") or "cmake_pch" in argument:
            continue
        elif not argument.startswith("-") and pathlib.Path(directory, argument).resolve() == compiled:
            continue
        else:
            flags.append(argument)
    return flags


def sources_of(build: pathlib.Path):
    """Each checked source with the directory and flags that compile it in `build`, its own or its batch's."""
    sources = {}
    for entry in json.loads((build / "compile_commands.json").read_text()):
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        compiled = pathlib.Path(entry["directory"], entry["file"]).resolve()
        flags = own_flags(arguments, compiled, entry["directory"])
        if compiled.suffix == ".cxx" and compiled.parent.name == "Unity":
            included = [pathlib.Path(line).resolve() for line in UNITY_INCLUDE.findall(compiled.read_text())]
        else:
            included = [compiled]
        for source in included:
            if checked(source):
                sources[source] = (entry["directory"], flags)
    return sources


class Unit:
    """A file compiled on its own: a source file, or a header read through a one-line file on standard input."""

    def __init__(self, path: pathlib.Path, directory: str, flags, header: bool = False):
        self.path, self.directory, self.flags, self.header = path, directory, flags, header

    def command(self, action: str):
        target = ["-x", "c++", "-"] if self.header else [str(self.path)]
        return self.flags[:1] + [action] + self.flags[1:] + target

    def run(self, action: str):
        text = f'#include "{self.path}"\n' if self.header else None
        return subprocess.run(self.command(action), cwd=self.directory, input=text, capture_output=True,
                              text=True)


def include_folders(directory: str, flags):
    """The folders a quoted include is looked up in, after the including file's own."""
    folders = []
    for position, argument in enumerate(flags):
        if argument in ("-I", "-iquote") and position + 1 < len(flags):
            folders.append(flags[position + 1])
        elif argument.startswith("-I") and len(argument) > 2:
            folders.append(argument[2:])
    return [pathlib.Path(directory, folder) for folder in folders]


def first_header_of(source: pathlib.Path, directory: str, flags):
    """The project header a source file includes first, or None."""
    match = FIRST_INCLUDE.search(source.read_text(errors="replace"))
    if not match or match.group(1) != '"':
        return None
    for folder in [source.parent] + include_folders(directory, flags):
        candidate = (folder / match.group(2)).resolve()
        if candidate.is_file():
            return candidate
    return None


def relative(text: str) -> str:
    """Paths inside the checkout written from its root, so that a clone elsewhere gives the same fingerprints."""
    return text.replace(str(ROOT) + "/", "").replace(str(ROOT), ".")


class Fingerprints:
    """What decides whether a source compiles: its command, the compiler, and every file it includes."""

    def __init__(self):
        self._contents = {}
        self._compilers = {}

    def _content(self, path: str) -> str:
        if path not in self._contents:
            try:
                self._contents[path] = hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()
            except OSError:
                self._contents[path] = "missing"
        return self._contents[path]

    def _compiler(self, compiler: str) -> str:
        if compiler not in self._compilers:
            version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
            self._compilers[compiler] = version.splitlines()[0] if version else compiler
        return self._compilers[compiler]

    @staticmethod
    def included_files(unit: Unit):
        """The files the preprocessor reads for the unit, or None when it cannot read them."""
        result = unit.run("-M")
        if result.returncode != 0:
            return None
        rule = result.stdout.replace("\\\n", " ")
        names = re.split(r"(?<!\\)\s+", rule.partition(":")[2].strip())
        return sorted({str(pathlib.Path(unit.directory, name.replace("\\ ", " ")).resolve())
                       for name in names if name and name != "-"})

    def of(self, unit: Unit, included):
        digest = hashlib.sha256()
        digest.update(self._compiler(unit.flags[0]).encode())
        digest.update(relative(" ".join(unit.flags[1:])).encode())
        if unit.header:
            digest.update(b"\nalone")
        # In the order of the paths as written from the root, which is the same wherever the checkout is.
        for name, path in sorted((relative(path), path) for path in included):
            digest.update(f"\n{name} {self._content(path)}".encode())
        return digest.hexdigest()


def read_record():
    record = {}
    if RECORD.exists():
        for line in RECORD.read_text().splitlines():
            fingerprint, _, path = line.partition(" ")
            if path:
                record[path] = fingerprint
    return record


def write_record(record):
    RECORD.write_text("".join(f"{record[path]} {path}\n" for path in sorted(record)))


def syntax_check(unit: Unit):
    result = unit.run("-fsyntax-only")
    return unit, result.returncode, result.stderr


def included_lists(units, jobs):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return dict(zip(units, pool.map(Fingerprints.included_files, units)))


def headers_alone(sources, lists):
    """A unit for each header that no source file includes first, with the flags of the first source file (by
    name) that includes it; and the headers no source file includes at all."""
    first = {first_header_of(unit.path, unit.directory, unit.flags) for unit in sources}
    includers = {}
    for unit in sorted(sources, key=lambda unit: relative(str(unit.path)), reverse=True):
        for path in lists[unit] or []:
            includers[path] = unit
    units, unused = [], []
    for header in sorted(on_disk(".h") - first):
        includer = includers.get(str(header))
        if includer is None:
            unused.append(header)
        else:
            units.append(Unit(header, includer.directory, includer.flags, header=True))
    return units, unused


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--all", action="store_true", help="compile every file, whatever the record says")
    parser.add_argument("--record", action="store_true", help="keep what passed in " + relative(str(RECORD)))
    arguments = parser.parse_args()

    sources = [Unit(path, directory, flags) for path, (directory, flags) in sources_of(arguments.build).items()]
    # A source that no build entry names would go unchecked without a word: say so and fail.
    missing = sorted(relative(str(path)) for path in on_disk(".cpp") - {unit.path for unit in sources})

    lists = included_lists(sources, arguments.jobs)
    headers, unused = headers_alone(sources, lists)
    lists.update(included_lists(headers, arguments.jobs))
    units = sources + headers

    names = {unit: relative(str(unit.path)) for unit in units}
    fingerprints = Fingerprints()
    current = {names[unit]: fingerprints.of(unit, lists[unit]) for unit in units if lists[unit] is not None}
    record = {} if arguments.all else read_record()
    # A file is compiled when it has no fingerprint (the preprocessor failed) or not the one that passed.
    to_check = sorted((unit for unit in units if current.get(names[unit]) is None or
                       record.get(names[unit]) != current[names[unit]]), key=lambda unit: names[unit])

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        for unit, code, errors in pool.map(syntax_check, to_check):
            if code != 0:
                failed.append(unit)
                print(f"== {names[unit]} does not compile on its own\n{errors}", file=sys.stderr)
    for path in missing:
        print(f"== {path} is compiled by no target of {arguments.build}", file=sys.stderr)
    for path in unused:
        print(f"== {relative(str(path))} is included by no file that {arguments.build} compiles", file=sys.stderr)

    if arguments.record:
        passed = set(names.values()) - {names[unit] for unit in failed}
        write_record({path: current[path] for path in passed if path in current})
    print(f"{len(sources)} source files and {len(headers)} headers alone: {len(to_check)} compiled on their own "
          f"({len(failed)} failed), {len(units) - len(to_check)} unchanged since they last passed, "
          f"{len(missing)} in no build target, {len(unused)} headers included nowhere")
    return 1 if failed or missing or unused else 0


if __name__ == "__main__":
    sys.exit(main())

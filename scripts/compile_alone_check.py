#!/usr/bin/env python3
"""Compiles every source file under src/ and tools/ on its own, syntax only, with the flags its build gives it,
so that a file that leans on a neighbour's includes fails here. The builds compile files in batches (unity
build), where a header one file includes is seen by the files after it in the batch; a developer's
file-by-file build sees no such help. A header is checked through the source file of its own name, which
includes it first.

The flags come from the build folder's compile_commands.json: a batch's entry is expanded into the files it
includes, each compiled with the batch's command. Generated headers (moc output, message tables) must exist, so
the build folder must have been built.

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
CHECKED_FOLDERS = [ROOT / "src", ROOT / "tools"]
RECORD = ROOT / "scripts" / "compile-alone-verified.txt"
# What a unity batch file holds: one line per source, as CMake writes it.
UNITY_INCLUDE = re.compile(r'^#include "(.+)"$', re.MULTILINE)
# Flags that write files or pull a precompiled header in: a syntax check must do neither.
FLAGS_WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
FLAGS_ALONE = {"-c", "-MD", "-MMD", "-Winvalid-pch"}


def checked(path: pathlib.Path) -> bool:
    return path.suffix == ".cpp" and any(folder in path.parents for folder in CHECKED_FOLDERS)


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
    def included_files(source, directory, flags):
        """The files the preprocessor reads for `source`, or None when it cannot read them."""
        result = subprocess.run(flags[:1] + ["-M"] + flags[1:] + [str(source)], cwd=directory,
                                capture_output=True, text=True)
        if result.returncode != 0:
            return None
        rule = result.stdout.replace("\\\n", " ")
        names = re.split(r"(?<!\\)\s+", rule.partition(":")[2].strip())
        return sorted({str(pathlib.Path(directory, name.replace("\\ ", " ")).resolve()) for name in names if name})

    def of(self, source, directory, flags, included):
        digest = hashlib.sha256()
        digest.update(self._compiler(flags[0]).encode())
        digest.update(relative(" ".join(flags[1:])).encode())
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


def syntax_check(job):
    source, directory, flags = job
    result = subprocess.run(flags[:1] + ["-fsyntax-only"] + flags[1:] + [str(source)], cwd=directory,
                            capture_output=True, text=True)
    return source, result.returncode, result.stderr


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--all", action="store_true", help="compile every file, whatever the record says")
    parser.add_argument("--record", action="store_true", help="keep what passed in " + relative(str(RECORD)))
    arguments = parser.parse_args()

    sources = sources_of(arguments.build)
    # A source that no build entry names would go unchecked without a word: say so and fail.
    on_disk = {path.resolve() for folder in CHECKED_FOLDERS for path in folder.rglob("*.cpp")}
    missing = sorted(relative(str(path)) for path in on_disk - set(sources))

    names = {source: relative(str(source)) for source in sources}
    fingerprints = Fingerprints()
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        lists = dict(zip(sources, pool.map(lambda item: Fingerprints.included_files(item[0], *item[1]),
                                           sources.items())))
    current = {names[source]: fingerprints.of(source, directory, flags, lists[source])
               for source, (directory, flags) in sources.items() if lists[source] is not None}
    record = {} if arguments.all else read_record()
    # A file is compiled when it has no fingerprint (the preprocessor failed) or not the one that passed.
    to_check = sorted(source for source in sources
                      if current.get(names[source]) is None or record.get(names[source]) != current[names[source]])

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        jobs = [(source, *sources[source]) for source in to_check]
        for source, code, errors in pool.map(syntax_check, jobs):
            if code != 0:
                failed.append(source)
                print(f"== {names[source]} does not compile on its own\n{errors}", file=sys.stderr)
    for path in missing:
        print(f"== {path} is compiled by no target of {arguments.build}", file=sys.stderr)

    if arguments.record:
        passed = set(names.values()) - {names[source] for source in failed}
        write_record({path: current[path] for path in passed if path in current})
    print(f"{len(sources)} files: {len(to_check)} compiled on their own ({len(failed)} failed), "
          f"{len(sources) - len(to_check)} unchanged since they last passed, {len(missing)} in no build target")
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())

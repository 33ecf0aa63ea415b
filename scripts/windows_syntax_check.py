#!/usr/bin/env python3
"""Compiles every source file of the application code (core, infrastructure, app, and the program's host) with
the MinGW-w64 cross compiler and -fsyntax-only, so that a call Windows lacks (a POSIX function, a glibc field)
fails here instead of on the first Windows build. The compiler defines _WIN32, so the Windows branches are the
ones checked. It reads Qt's headers of this machine and each library's own include folders and definitions from
the build folder (written there by cmake/windows_syntax_check.cmake); the few outside headers that live in
/usr/include are offered through a folder of their own, since /usr/include itself holds the C library of Linux.

Usage: windows_syntax_check.py --build build/demo [--jobs N]
"""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

COMPILER = "x86_64-w64-mingw32-g++-posix"
LIBRARIES = ["quorvel_core", "quorvel_infrastructure", "quorvel_app", "app", "quorvel_host", "quorvel"]
# Files compiled together, as the unity build of scripts/test.sh batches them: the headers are read once per
# batch instead of once per file.
BATCH_SIZE = 16
# Headers of outside libraries that the application code takes from /usr/include.
OUTSIDE_HEADERS = ["nlohmann", "SQLiteCpp", "sqlite3.h", "sqlite3ext.h", "simdjson.h"]
# libxcrypt's header of this machine uses an attribute macro of the GNU C library; a Windows build of
# libxcrypt ships its own header without it.
CRYPT_HEADER = """#ifndef __THROW
#define __THROW
#endif
#include "/usr/include/crypt.h"
"""
# Folders of the Linux build that hold the C library or Qt's make settings for Linux: left out, the outside
# headers above stand in for what the code needs of them.
LINUX_FOLDERS = {"/usr/include", "/usr/include/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/qt6/mkspecs/linux-g++"}
# OpenSSL's headers, with the configuration headers of this machine's architecture beside them.
OPENSSL_FOLDERS = ["/usr/include/openssl", "/usr/include/x86_64-linux-gnu/openssl"]


def outside_headers(folder: pathlib.Path) -> pathlib.Path:
    for name in OUTSIDE_HEADERS:
        (folder / name).symlink_to(pathlib.Path("/usr/include") / name)
    (folder / "crypt.h").write_text(CRYPT_HEADER)
    openssl = folder / "openssl"
    openssl.mkdir()
    for source in OPENSSL_FOLDERS:
        for header in pathlib.Path(source).iterdir():
            if not (openssl / header.name).exists():
                (openssl / header.name).symlink_to(header)
    return folder


def read_library(build: pathlib.Path, name: str):
    folder, sources, includes, definitions = None, [], [], []
    for line in (build / "windows-syntax" / f"{name}.txt").read_text().splitlines():
        kind, _, value = line.partition(" ")
        if not value:
            continue
        if kind == "folder":
            folder = pathlib.Path(value)
        elif kind == "source":
            sources.append(value)
        elif kind == "include":
            value = value.rstrip("/") or "/"
            if value not in LINUX_FOLDERS and value not in includes:
                includes.append(value)
        elif kind == "define":
            definitions.append(value)
    sources = [str(folder / source) if not os.path.isabs(source) else source for source in sources]
    return sources, includes, definitions


def batches(sources, folder: pathlib.Path, library: str):
    """Files that include up to BATCH_SIZE sources each, in their order. The generated moc files are left out:
    moc writes the same code for every platform."""
    own = [source for source in sources if "_autogen" not in source]
    groups = [own[first:first + BATCH_SIZE] for first in range(0, len(own), BATCH_SIZE)]
    files = []
    for number, group in enumerate(groups):
        batch = folder / f"{library}_{number}.cpp"
        batch.write_text("".join(f'#include "{source}"\n' for source in group))
        files.append((batch, group))
    return files


def check(job):
    command, group = job
    result = subprocess.run(command, capture_output=True, text=True)
    return group, result.returncode, result.stderr


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    arguments = parser.parse_args()
    if not shutil.which(COMPILER):
        print(f"{COMPILER} is missing (scripts/install-deps.sh installs it)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="windows-syntax-") as staging:
        outside = outside_headers(pathlib.Path(staging))
        batch_folder = pathlib.Path(staging) / "batches"
        batch_folder.mkdir()
        jobs = []
        for library in LIBRARIES:
            sources, includes, definitions = read_library(arguments.build, library)
            flags = [COMPILER, "-std=gnu++20", "-fsyntax-only", "-w"]
            flags += [f"-I{folder}" for folder in includes] + [f"-I{outside}"]
            flags += [f"-D{definition}" for definition in definitions]
            jobs += [(flags + [str(batch)], group) for batch, group in batches(sources, batch_folder, library)]
        checked = sum(len(group) for _, group in jobs)
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
            for group, code, errors in pool.map(check, jobs):
                if code != 0:
                    failed += 1
                    print(f"== one of {', '.join(group)}\n{errors}", file=sys.stderr)
    print(f"{checked} files checked for Windows in {len(jobs)} batches, {failed} batches failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

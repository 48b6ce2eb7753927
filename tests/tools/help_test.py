#!/usr/bin/env python3
"""Every command in tools/ answers --help with its usage and status 0, and an unknown
option with a line saying so, its usage on standard error and status 2, as the programs
do; neither builds, installs or runs anything (the tree is left as it was).
Usage: help_test.py SOURCE_DIR"""
import os
import subprocess
import sys
import tempfile

source = sys.argv[1]
tools = os.path.join(source, "tools")
# Sourced by the others, not commands.
libraries = {"setup.sh", "usage.sh"}
# Their extra arguments are ctest's, which judges them after the build.
ctest_arguments = {"test.sh", "sanitize.sh"}

problems = []
scripts = sorted(n for n in os.listdir(tools) if n.endswith(".sh") and n not in libraries)
with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home)
    env.pop("DISPLAY", None)
    for name in scripts:
        path = os.path.join(tools, name)
        before = set(os.listdir(source))
        got = subprocess.run([path, "--help"], capture_output=True, text=True, env=env,
                             stdin=subprocess.DEVNULL, timeout=60)
        if got.returncode != 0 or not got.stdout.strip() or got.stderr:
            problems.append(f"{name} --help: status {got.returncode}, stderr {got.stderr!r}")
        if name not in ctest_arguments:
            got = subprocess.run([path, "--no-such-option"], capture_output=True, text=True,
                                 env=env, stdin=subprocess.DEVNULL, timeout=60)
            if (got.returncode != 2 or "--no-such-option" not in got.stderr
                    or got.stderr.count("\n") < 2):
                problems.append(f"{name} --no-such-option: status {got.returncode}, "
                                f"stderr {got.stderr!r}")
        made = set(os.listdir(source)) - before
        if made:
            problems.append(f"{name}: made {sorted(made)} in the tree")

for p in problems:
    print(p)
print(f"{len(scripts)} commands asked; {len(problems)} answered wrongly")
sys.exit(1 if problems else 0)

#!/usr/bin/env python3
"""Every test that docs/bad-inputs.md names exists: its file under tests/, and the test
itself in this build's ctest list. A renamed or removed test then fails here, not in a
reader's search. Usage: named_tests_test.py SOURCE_DIR BUILD_DIR"""
import fnmatch
import os
import re
import subprocess
import sys

source, build = sys.argv[1], sys.argv[2]
doc = open(os.path.join(source, "docs", "bad-inputs.md"), encoding="utf-8").read()

listed = subprocess.run(["ctest", "--test-dir", build, "-N"], capture_output=True, text=True,
                        check=True).stdout
tests = set(re.findall(r"Test\s+#\d+: (\S+)", listed))
files = {name for _, _, names in os.walk(os.path.join(source, "tests")) for name in names}

problems = []
# `file.cpp: Suite.Name` (a * stands for a parameter's values)
for file, test in re.findall(r"`([\w]+\.cpp): ([\w/*]+\.[\w/*]+)`", doc):
    if file not in files:
        problems.append(f"{file}: no such file under tests/ (named for {test})")
    if not fnmatch.filter(tests, test):
        problems.append(f"{file}: {test}: no such test in the ctest list")
# `tests/platform/name.sh` (or `platform/name.sh`): a script test registered under its name
for script in re.findall(r"`(?:tests/)?platform/(\w+)\.sh`", doc):
    if script + ".sh" not in files:
        problems.append(f"platform/{script}.sh: no such script")
    if script not in tests:
        problems.append(f"platform/{script}.sh: not registered with ctest as {script}")

for p in problems:
    print(p)
print(f"{len(problems)} problems in the tests docs/bad-inputs.md names")
sys.exit(1 if problems else 0)

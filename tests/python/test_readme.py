"""The README's Python example, taken from README.md and run as it stands: it prints the fit's
numbers and a line a distinct age with a value left (13 of them)."""
import os
import subprocess
import sys

import program_session as ps


def readme_example():
    text = open(os.path.join(ps.SOURCE_DIR, "README.md"), encoding="utf-8").read()
    lines = text.split("## Library", 1)[1].splitlines()
    block = []
    for line in lines[lines.index("    import numpy as np"):]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block)


def test_the_readme_example_runs():
    run = subprocess.run([sys.executable, "-c", readme_example()], capture_output=True,
                         text=True, check=True)
    lines = run.stdout.splitlines()
    assert lines[0].startswith("DF ") and len(lines) == 1 + 13, run.stdout

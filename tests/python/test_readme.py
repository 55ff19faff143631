"""The README's Python example, taken from README.md and run as it stands: it prints the fit's
numbers and a line a distinct age with a value left (13 of them)."""
import os
import shutil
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


def test_the_readme_results_lines_are_what_the_example_session_writes(tmp_path):
    """The results-file lines the README shows for examples/session.txt and for the same session
    at order 0, as the program writes them now."""
    shutil.copytree(os.path.join(ps.SOURCE_DIR, "examples"), tmp_path / "examples")
    session = (tmp_path / "examples" / "session.txt").read_text().splitlines()
    assert session[6] == "1" and session[10] == "growth_rate.txt"  # the order and the file
    at_order_0 = session[:6] + ["0"] + session[7:10] + ["growth_curve.txt"] + session[11:]
    (tmp_path / "order_0.txt").write_text("\n".join(at_order_0) + "\n")
    for answers in ("examples/session.txt", "order_0.txt"):
        with open(tmp_path / answers, "rb") as stdin:
            subprocess.run([ps.FLEXFIT], stdin=stdin, cwd=tmp_path, capture_output=True,
                           check=True)
    readme = open(os.path.join(ps.SOURCE_DIR, "README.md"), encoding="utf-8").read()
    section = readme.split("## Results file", 1)[1].split("\n## ", 1)[0]
    shown = [line[4:] for line in section.splitlines()
             if line.startswith("           ") or line.startswith("          1")]
    written = set()
    for name in ("growth_rate.txt", "growth_curve.txt"):
        written.update((tmp_path / name).read_bytes().decode().split("\r\n"))
    assert len(shown) == 4, shown
    for line in shown:
        assert line in written, line

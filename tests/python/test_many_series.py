"""examples/many_series.py on a local Dask cluster of 2 workers: its results, read from the
file it writes, equal serial calls of flexfit.smooth bit for bit."""
import os
import subprocess
import sys

import numpy as np

import flexfit
import program_session as ps

EXAMPLE = os.path.join(ps.SOURCE_DIR, "examples", "many_series.py")
sys.path.insert(0, os.path.dirname(EXAMPLE))
import many_series  # noqa: E402  (the example's own reading of its input)


def test_local_cluster_gives_the_serial_results(tmp_path):
    lines = []
    for name, x, y in many_series.generated(12, seed=7):
        y[::10] = np.nan
        lines += [f"{name} {a!r} {b!r}" for a, b in zip(x, y)]
    lines.reverse()  # a series' lines need not be in order
    (tmp_path / "series.txt").write_text("\n".join(lines) + "\n")
    output = tmp_path / "fits.npz"
    subprocess.run([sys.executable, EXAMPLE, "--input", str(tmp_path / "series.txt"),
                    "--workers", "2", "--derivative", "1", "--t", "2", "--output", str(output)],
                   check=True, capture_output=True, timeout=300)

    saved = np.load(output)
    series = many_series.read_series(tmp_path / "series.txt")
    assert list(saved["names"]) == [name for name, _, _ in series]
    for k, (name, x, y) in enumerate(series):
        fit = flexfit.smooth(x, y, derivative=1, t=2.0)
        at = slice(saved["offsets"][k], saved["offsets"][k + 1])
        assert saved["df"][k] == fit.df and saved["spar"][k] == fit.spar, name
        for key, values in [("x", fit.x), ("estimate", fit.estimate), ("lower", fit.lower),
                            ("upper", fit.upper)]:
            assert saved[key][at].tobytes() == values.tobytes(), (name, key)

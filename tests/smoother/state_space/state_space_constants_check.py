#!/usr/bin/env python3
"""The committed state_space_constants.h is what its generator writes (up to the layout that
clang-format gives it): the literals were not edited by hand nor left behind by a changed
generator.  Usage: state_space_constants_check.py GENERATOR HEADER"""
import importlib.util
import io
import sys


def main():
    generator, header = sys.argv[1], sys.argv[2]
    found = importlib.util.spec_from_file_location("state_space_constants", generator)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    out = io.StringIO()
    module.emit(out)
    with open(header) as f:
        committed = f.read()
    if "".join(out.getvalue().split()) != "".join(committed.split()):
        print(f"{header} differs from what {generator} writes: run it again")
        return 1
    print(f"{header} is what {generator} writes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

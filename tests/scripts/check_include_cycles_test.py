#!/usr/bin/env python3
"""Runs scripts/check-include-cycles on small source trees and checks what it finds."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-include-cycles"


def run_on(files):
    """Writes the files (path under src/ -> text) and runs the check; returns (status, output)."""
    with tempfile.TemporaryDirectory() as folder:
        src = Path(folder) / "src"
        for name, text in files.items():
            path = src / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(SCRIPT), str(src)], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


class IncludeCycles(unittest.TestCase):
    def test_trees(self):
        cases = [
            # (what, files, status, names the cycle shows)
            ("a unit with its own header and a one-way dependency",
             {"ui/a.h": '#include "ui/b.h"\n', "ui/a.cpp": '#include "ui/a.h"\n',
              "ui/b.h": "", "ui/b.cpp": '#include "ui/b.h"\n#include <QWidget>\n'},
             0, []),
            ("two units that include each other's headers",
             {"ui/a.h": "", "ui/a.cpp": '#include "ui/b.h"\n',
              "ui/b.h": "", "ui/b.cpp": '#include "ui/a.h"\n'},
             1, ["ui/a", "ui/b"]),
            ("a cycle through the include root and a path next to the file",
             {"core/db/x.h": "", "core/db/x.cpp": '#include "../../ui/w.h"\n',
              "ui/w.h": "", "ui/w.cpp": '#include "core/db/x.h"\n'},
             1, ["core/db/x", "ui/w"]),
            ("an include that resolves nowhere in the tree",
             {"ui/a.h": '#include "moc_a.cpp"\n#include "gtest/gtest.h"\n', "ui/a.cpp": ""},
             0, []),
        ]
        for what, files, status, members in cases:
            with self.subTest(what):
                code, out = run_on(files)
                self.assertEqual(code, status, out)
                for member in members:
                    self.assertIn(f"  {member}\n", out)

    def test_a_missing_folder_is_a_usage_error(self):
        done = subprocess.run([sys.executable, str(SCRIPT), "/nonexistent/src"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    unittest.main()

"""How the algorithm reads a run of the command-line host, over stand-in programs that say what
the host says and end as it can end: a cancel that comes too late, a failure with its report, a
usage error, a death by a signal nobody sent."""

import os
import sys
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from staging import Staging  # noqa: E402

staging = None


def setUpModule():  # noqa: N802
    global staging, command_line
    staging = Staging()
    sys.path.insert(0, staging.plugins)
    from tarnwick2xl import command_line  # noqa: F401 (the module under test)


def tearDownModule():  # noqa: N802
    staging.close()


def stand_in(name, body):
    """A program that runs BODY, Python with sys, signal and time imported."""
    path = staging.path(name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"#!{sys.executable}\nimport signal, sys, time\n" + textwrap.dedent(body))
    os.chmod(path, 0o755)
    return path


# (what, the stand-in's body, cancel once progress shows, the outcome: figures or an exception
# with its reason and details)
CASES = [
    ("a good run", """
        print("progress 1 2\\nWarning 1: a note of GDAL's\\nprogress 2 2\\ndone 2 5", file=sys.stderr)
     """, False, ("figures", 2, 5, ["Warning 1: a note of GDAL's"], [])),
    ("canceled while it runs", """
        print("progress 1 1000", file=sys.stderr, flush=True)
        time.sleep(60)
     """, True, ("canceled",)),
    ("canceled once the file was in its place", """
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        print("progress 1 1", file=sys.stderr, flush=True)
        time.sleep(0.5)
        print("done 1 1", file=sys.stderr)
     """, True, ("figures", 1, 1, [],
                 ["the export was complete when it was canceled: the file is written"])),
    ("a failure and its report", """
        print("tarnwick2xl: export failed: Disk full: no room\\nRecord Call Stack\\n\\tExportTXT",
              file=sys.stderr)
        sys.exit(1)
     """, False, ("failed", "export failed: Disk full: no room", "Record Call Stack\n\tExportTXT")),
    ("a usage error, without the usage", """
        print("tarnwick2xl: --id 'x' names no field\\n\\nUsage: tarnwick2xl DATASET...\\n  -o",
              file=sys.stderr)
        sys.exit(2)
     """, False, ("failed", "--id 'x' names no field", "")),
    ("a warning and then a death by a signal", """
        print("tarnwick2xl: warning: 3 vertices lie outside", file=sys.stderr, flush=True)
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        import os
        os.kill(os.getpid(), signal.SIGKILL)
     """, False, ("failed", "tarnwick2xl was ended by signal 9; the earlier output, if any, is "
                            "as it was", "")),
]


class CommandLine(unittest.TestCase):
    def test_runs_end_as_the_program_ended(self):
        for number, (what, body, cancel, expected) in enumerate(CASES):
            with self.subTest(what):
                program = stand_in(f"stand-in-{number}", body)
                progress, warnings, notes = [], [], []
                try:
                    figures = command_line.run([program], lambda d, t: progress.append((d, t)),
                                               lambda: cancel and bool(progress), warnings.append,
                                               notes.append)
                    outcome = ("figures", figures.features, figures.rows, notes, warnings)
                except command_line.ExportCanceled:
                    outcome = ("canceled",)
                except command_line.ExportFailed as failure:
                    outcome = ("failed", failure.reason, failure.details)
                self.assertEqual(outcome, expected)


if __name__ == "__main__":
    unittest.main()

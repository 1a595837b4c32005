"""The algorithm tarnwick2xl:exportproperties run as users run it from a shell: qgis_process.bin
(Debian's qgis_process wrapper adds an option QGIS 3.22 refuses), headless, with the provider
found and enabled only by what the package installs. Its files must be those the command-line
host writes for the same choices, byte for byte; independent readers count what it says it
wrote."""

import json
import os
import signal
import subprocess
import sys
import time
import unittest

import openpyxl
import xlrd
from osgeo import ogr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from staging import EXAMPLES, Staging, long_lines, read  # noqa: E402

ALGORITHM = "tarnwick2xl:exportproperties"
staging = None


def setUpModule():  # noqa: N802
    global staging
    staging = Staging()
    subprocess.run(["ogr2ogr", "-q", "-f", "ESRI Shapefile", staging.path("data", "pipes.shp"),
                    staging.path("data", "network.gpkg"), "pipes"], check=True)


def tearDownModule():  # noqa: N802
    staging.close()


def qgis_process(*args):
    return subprocess.run(["qgis_process.bin", *args], env=staging.env, capture_output=True,
                          text=True, timeout=300)


def run_algorithm(parameters, *options):
    """qgis_process [OPTION...] run ALGORITHM -- NAME=VALUE...; a list is the parameter
    repeated."""
    args = []
    for name, value in parameters.items():
        for one in value if isinstance(value, list) else [value]:
            args.append(f"{name}={one}")
    return qgis_process(*options, "run", ALGORITHM, "--", *args)


def results(run):
    return json.loads(run.stdout[run.stdout.index("{"):])["results"]


def feature_count(dataset, layer):
    source = ogr.Open(dataset)
    return (source.GetLayerByName(layer) if layer else source.GetLayer(0)).GetFeatureCount()


def rows_below_header(path):
    """What an independent reader finds below the header (in XML, inside the root element)."""
    extension = os.path.splitext(path)[1]
    if extension == ".xls":
        return xlrd.open_workbook(path).sheet_by_index(0).nrows - 1
    if extension == ".xlsx":
        return openpyxl.load_workbook(path, read_only=True).worksheets[0].max_row - 1
    lines = read(path).split(b"\r\n")[:-1]
    return len(lines) - (3 if extension == ".xml" else 1)


# (what, dataset, layer, parameters, the same choices as options of the command-line host)
EVERY_MEASURE = ({"ID_FIELD": "code", "AREA": 1, "PERIMETER": 1, "CENTROID": 1, "VERTICES": 1,
                  "FIELDS": ["name", "area_ha", "surveyed"], "CRS": "EPSG:3857"},
                 ["--id", "code", "--area", "--perimeter", "--centroid", "--vertices", "--field",
                  "name", "--field", "area_ha", "--field", "surveyed", "--srs", "EPSG:3857"])
CASES = [
    *[(f"polygons, every measure, {ext}", "parcels.gpkg", "parcels", *EVERY_MEASURE, ext)
      for ext in (".xls", ".xlsx", ".xml", ".txt")],
    ("polygons, the further measures, UTM", "parcels.gpkg", "parcels",
     {"AREA": 1, "PERIMETER": 1, "CENTROID": 1, "VERTICES": 1, "GEODESIC": 1,
      "CENTROID_LONLAT": 1, "VERTEX_INDEX": 1, "CRS": "EPSG:32632", "THREADS": 1},
     ["--area", "--perimeter", "--centroid", "--vertices", "--geodesic", "--centroid-lonlat",
      "--vertex-index", "--srs", "EPSG:32632", "--threads", "1"], ".xml"),
    ("points in the layer's own reference", "network.gpkg", "wells",
     {"VERTICES": 1, "AREA": 1, "FIELDS": ["name", "depth"]},
     ["--vertices", "--area", "--field", "name", "--field", "depth"], ".txt"),
    ("multipoints", "network.gpkg", "sensors", {"VERTICES": 1, "VERTEX_INDEX": 1},
     ["--vertices", "--vertex-index"], ".xlsx"),
    ("lines with Z and M, ellipsoidal", "network.gpkg", "pipes",
     {"ID_FIELD": "name", "PERIMETER": 1, "VERTICES": 1, "GEODESIC": 1, "CRS": "EPSG:3035"},
     ["--id", "name", "--perimeter", "--vertices", "--geodesic", "--srs", "EPSG:3035"], ".txt"),
    ("a shapefile, its object IDs", "pipes.shp", "", {"PERIMETER": 1, "FIELDS": ["material"]},
     ["--perimeter", "--field", "material"], ".xls"),
]


class QgisProcess(unittest.TestCase):
    def test_the_algorithm_is_listed_with_its_help(self):
        listed = qgis_process("list")
        self.assertIn(f"\t{ALGORITHM}\tExport feature properties", listed.stdout, listed.stderr)
        shown = qgis_process("help", ALGORITHM)
        for name in ("INPUT", "ID_FIELD", "AREA", "PERIMETER", "CENTROID", "VERTICES", "FIELDS",
                     "GEODESIC", "VERTEX_INDEX", "CENTROID_LONLAT", "CRS", "THREADS", "OUTPUT",
                     "FEATURES", "ROWS"):
            self.assertIn(f"{name}: ", shown.stdout)

    def test_files_are_the_command_line_hosts_byte_for_byte(self):
        for what, dataset, layer, parameters, options, extension in CASES:
            with self.subTest(what):
                path = staging.path("data", dataset)
                source = f"{path}|layername={layer}" if layer else path
                ours = staging.path(f"processing{extension}")
                theirs = staging.path(f"cli{extension}")
                run = run_algorithm({"INPUT": source, **parameters, "OUTPUT": ours}, "--json")
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                cli = staging.cli(path, *(["--layer", layer] if layer else []), *options,
                                  "-o", theirs, "--force")
                self.assertEqual(cli.returncode, 0, cli.stderr)
                self.assertTrue(read(ours) == read(theirs), f"{ours} and {theirs} differ")
                figures = results(run)
                self.assertEqual(figures["OUTPUT"], ours)
                self.assertEqual(figures["FEATURES"], feature_count(path, layer))
                self.assertEqual(figures["ROWS"], rows_below_header(ours))

    def test_a_model_chains_it_after_a_qgis_algorithm(self):
        model = os.path.join(EXAMPLES, "large-parcels.model3")
        ours = staging.path("model.xlsx")
        theirs = staging.path("where.xlsx")
        run = qgis_process("run", model, "--",
                           f"parcels={staging.path('data', 'parcels.gpkg')}|layername=parcels",
                           "filter=area_ha > 1", f"export:workbook={ours}")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("Executed 2 algorithms", run.stdout)
        cli = staging.cli(staging.path("data", "parcels.gpkg"), "--where", "area_ha > 1",
                          "--id", "code", "--area", "--perimeter", "--centroid", "--field",
                          "name", "--field", "area_ha", "--field", "surveyed", "--srs",
                          "EPSG:3857", "-o", theirs)
        self.assertEqual(cli.returncode, 0, cli.stderr)
        self.assertTrue(read(ours) == read(theirs), "the model's workbook differs")

    def test_ctrl_c_ends_a_long_run_and_keeps_the_earlier_file(self):
        lines = long_lines(staging.path("data", "lines.gpkg"))
        folder = staging.folder("cancel")
        target = os.path.join(folder, "vertices.txt")
        with open(target, "wb") as earlier:
            earlier.write(b"the earlier file\r\n")
        process = subprocess.Popen(
            ["qgis_process.bin", "run", ALGORITHM, "--", f"INPUT={lines}", "VERTICES=1",
             "GEODESIC=1", "PERIMETER=1", "VERTEX_INDEX=1", "CRS=EPSG:3035", "THREADS=1",
             f"OUTPUT={target}"],
            env=staging.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        shown = b""
        # Interrupted once its progress shows, as a user who presses Ctrl-C would.
        while b"tarnwick2xl" not in shown or not shown.rstrip().endswith(b"..."):
            chunk = process.stdout.read1(4096)
            self.assertTrue(chunk, b"qgis_process ended before its progress showed: " + shown)
            shown += chunk
        process.send_signal(signal.SIGINT)
        started = time.monotonic()
        shown += process.stdout.read()
        status = process.wait()
        self.assertLess(time.monotonic() - started, 5, "the interrupt waited for the end")
        self.assertNotEqual(status, 0, shown)
        self.assertIn(b"Canceled: nothing was written; an earlier file of that name is as it was",
                      shown)
        self.assertEqual(read(target), b"the earlier file\r\n")
        self.assertEqual(os.listdir(folder), ["vertices.txt"], "no temporary file is left")
        running = subprocess.run(["pgrep", "-f", target], capture_output=True, text=True)
        self.assertEqual(running.stdout, "", "the command-line host still runs")

    def test_warnings_reach_the_log_and_the_run_succeeds(self):
        parcels = staging.path("data", "parcels.gpkg")
        output = staging.path("outside.txt")
        # UTM zone 33 is meant for 12 to 18 degrees east; the parcels lie at 9.
        run = run_algorithm({"INPUT": f"{parcels}|layername=parcels", "VERTICES": 1,
                             "CRS": "EPSG:32633", "OUTPUT": output})
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        warnings = [line for line in run.stdout.splitlines() if line.startswith("WARNING:")]
        self.assertEqual(len(warnings), 1, run.stdout)
        self.assertIn("lie outside the area of use of 'WGS 84 / UTM zone 33N'", warnings[0])
        self.assertTrue(os.path.exists(output))

    def test_a_failure_ends_the_run_with_its_reason_first(self):
        parcels = staging.path("data", "parcels.gpkg")
        before = read(parcels)
        for what, output, reason in (
                ("a missing folder", staging.path("no-such-folder", "out.txt"),
                 "ERROR:\texport failed: Path not found: cannot create "),
                ("an input", parcels, "ERROR:\trefusing to write over the input dataset ")):
            with self.subTest(what):
                run = run_algorithm({"INPUT": f"{parcels}|layername=parcels", "OUTPUT": output})
                self.assertNotEqual(run.returncode, 0)
                errors = [line for line in run.stderr.splitlines() if line.startswith("ERROR:")]
                self.assertTrue(errors and errors[0].startswith(reason), run.stderr)
        self.assertFalse(os.path.exists(staging.path("no-such-folder")))
        self.assertEqual(read(parcels), before, "the input is left byte for byte")


if __name__ == "__main__":
    unittest.main()

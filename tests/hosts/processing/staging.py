"""The command-line host and the plug-in package's files installed from the build into a scratch
folder, where the packages put them, and the environment in which QGIS and qgis_process find
them as they would on a user's machine: a fresh home, the scratch folder's Python plug-ins and
its system settings file, which enables the provider. Everything stays inside the scratch
folder, temporary files included, and goes with it.

The build folder is BUILD_DIR (ctest sets it)."""

import glob
import os
import shutil
import subprocess
import tempfile

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples")


class Staging:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tarnwick-processing-")
        try:
            self._install(os.environ["BUILD_DIR"])
        except BaseException:
            self.close()
            raise

    def _install(self, build):
        install = os.path.join(self.root, "install")
        for component in ("cli", "qgis_plugin"):
            subprocess.run(["cmake", "--install", build, "--component", component],
                           env=dict(os.environ, DESTDIR=install), check=True,
                           stdout=subprocess.DEVNULL)

        def one(pattern):
            found = glob.glob(os.path.join(install, pattern), recursive=True)
            if len(found) != 1:
                raise RuntimeError(f"the install put {len(found)} files {pattern}")
            return found[0]

        self.program = one("**/bin/tarnwick2xl")
        self.plugins = os.path.dirname(os.path.dirname(one("**/tarnwick2xl/metadata.txt")))
        self.xdg = os.path.dirname(os.path.dirname(one("**/xdg/QGIS/QGIS3.ini")))
        self.data = self.folder("data")
        for name in ("parcels.gpkg", "network.gpkg"):
            shutil.copy(os.path.join(EXAMPLES, name), self.data)
        self.env = dict(os.environ, HOME=self.folder("home"), TMPDIR=self.folder("tmp"),
                        XDG_RUNTIME_DIR=self.folder("runtime"), QT_QPA_PLATFORM="offscreen",
                        QGIS_PLUGINPATH=self.plugins, XDG_CONFIG_DIRS=self.xdg)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def cli(self, *args):
        """The installed command-line host, as a user runs it."""
        return subprocess.run([self.program, *args], env=self.env, capture_output=True,
                              text=True)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def read(path):
    with open(path, "rb") as data:
        return data.read()


def long_lines(path, features=60000, vertices=50):
    """A GeoPackage of many long lines: an export of their vertices takes seconds."""
    source = path + ".csv"
    with open(source, "w", encoding="ascii") as out:
        out.write("id,WKT\n")
        for i in range(features):
            x, y = 9 + (i % 200) * 0.001, 45 + (i // 200) * 0.001
            points = ",".join(f"{x + k * 1e-5:.5f} {y + k * 5e-6:.6f}" for k in range(vertices))
            out.write(f'{i},"LINESTRING({points})"\n')
    subprocess.run(["ogr2ogr", "-q", "-f", "GPKG", path, source, "-a_srs", "EPSG:4326",
                    "-nln", "lines", "-nlt", "LINESTRING", "-lco", "SPATIAL_INDEX=NO"],
                   check=True)
    os.remove(source)
    return path

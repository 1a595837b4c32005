"""The command-line host run for the algorithm: the request becomes its argument list (no shell),
its progress and figures come back as the lines --numeric-progress writes on standard error, and
a cancel stops it by SIGTERM, on which it removes its temporary file, so the earlier output stays
as it was. Nothing here needs QGIS."""

import os
import queue
import re
import shutil
import subprocess
import threading
from dataclasses import dataclass, field
from typing import Callable, List, Optional

from . import install_paths

PROGRAM_NAME = "tarnwick2xl"
LEAD = "tarnwick2xl: "
WARNING_LEAD = "tarnwick2xl: warning: "
# How often a cancel is looked for while the program runs, in seconds.
POLL_INTERVAL = 0.1


@dataclass
class Request:
    dataset: str
    layer: str = ""  # empty: the dataset's one layer
    output: str = ""
    id_field: str = ""
    fields: List[str] = field(default_factory=list)
    area: bool = False
    perimeter: bool = False
    centroid: bool = False
    vertices: bool = False
    geodesic: bool = False
    vertex_index: bool = False
    centroid_lonlat: bool = False
    srs: str = ""  # empty: the layer's own reference
    threads: Optional[int] = None


@dataclass
class Figures:
    features: int
    rows: int


class ExportFailed(Exception):
    """The program refused or failed; reason is its first line, details the report after it."""

    def __init__(self, reason, details=""):
        super().__init__(reason)
        self.reason = reason
        self.details = details


class ExportCanceled(Exception):
    pass


def program_path():
    """The command-line host installed with this plug-in, else the one on PATH."""
    installed = os.path.normpath(
        os.path.join(os.path.dirname(os.path.abspath(__file__)), install_paths.PROGRAM))
    if os.access(installed, os.X_OK):
        return installed
    found = shutil.which(PROGRAM_NAME)
    if found:
        return found
    raise ExportFailed(
        f"the command-line host {PROGRAM_NAME} is not installed (looked for {installed} and "
        f"on PATH): install the package {PROGRAM_NAME}")


def arguments(request: Request, program: str):
    """The program's argument list for the request."""
    args = [program]
    if request.layer:
        args += ["--layer", request.layer]
    args += ["-o", request.output, "--force", "--numeric-progress"]
    if request.id_field:
        args += ["--id", request.id_field]
    for name in request.fields:
        args += ["--field", name]
    for wanted, option in ((request.area, "--area"), (request.perimeter, "--perimeter"),
                           (request.centroid, "--centroid"), (request.vertices, "--vertices"),
                           (request.geodesic, "--geodesic"),
                           (request.vertex_index, "--vertex-index"),
                           (request.centroid_lonlat, "--centroid-lonlat")):
        if wanted:
            args.append(option)
    if request.srs:
        args += ["--srs", request.srs]
    if request.threads is not None:
        args += ["--threads", str(request.threads)]
    # After "--" a dataset whose name begins with "-" is still a dataset.
    return args + ["--", request.dataset]


_PROGRESS = re.compile(r"progress (\d+) (-?\d+)")
_DONE = re.compile(r"done (\d+) (\d+)")


def run(args, on_progress: Callable[[int, int], None], is_canceled: Callable[[], bool],
        on_warning: Callable[[str], None], on_info: Callable[[str], None]) -> Figures:
    """Runs the program to its end, or until is_canceled says so; returns the figures of a good
    run, after handing on_info what else it said (GDAL's notes), or raises ExportCanceled or
    ExportFailed."""
    try:
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, close_fds=True)
    except OSError as error:
        raise ExportFailed(f"cannot run {args[0]}: {error.strerror}") from error
    lines = queue.Queue()

    def read():
        for raw in process.stderr:
            lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        lines.put(None)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    figures = None
    messages = []
    canceled = False
    finished = False
    while not finished:
        if not canceled and is_canceled():
            canceled = True
            process.terminate()
        try:
            line = lines.get(timeout=POLL_INTERVAL)
        except queue.Empty:
            continue
        if line is None:
            finished = True
            continue
        progress = _PROGRESS.fullmatch(line)
        done = _DONE.fullmatch(line)
        if progress:
            on_progress(int(progress.group(1)), int(progress.group(2)))
        elif done:
            figures = Figures(int(done.group(1)), int(done.group(2)))
        elif line.startswith(WARNING_LEAD):
            on_warning(line[len(WARNING_LEAD):])
        else:
            messages.append(line)
    status = process.wait()
    reader.join()
    process.stderr.close()
    if status == 0 and figures is not None:
        # A cancel that came once the file was in its place: the program finished all the same.
        if canceled:
            on_warning("the export was complete when it was canceled: the file is written")
        for line in messages:
            on_info(line)
        return figures
    if canceled:
        raise ExportCanceled()
    raise _failure(status, messages)


def _failure(status, messages):
    # A usage error ends with the usage text, which says nothing to someone who set parameters.
    text = [line for line in messages if line.strip()]
    if "Usage: tarnwick2xl" in "\n".join(text):
        text = text[:next(i for i, line in enumerate(text) if line.startswith("Usage: "))]
    if status < 0:
        reason = f"{PROGRAM_NAME} was ended by signal {-status}; the earlier output, if any, " \
                 f"is as it was"
        return ExportFailed(reason, "\n".join(text))
    if not text:
        return ExportFailed(f"{PROGRAM_NAME} ended with status {status} and said nothing")
    first = text[0][len(LEAD):] if text[0].startswith(LEAD) else text[0]
    return ExportFailed(first, "\n".join(text[1:]))

"""The algorithm "Export feature properties": the command's export of one layer, its request
built from Processing parameters and run by the command-line host, so that the file is the one
that host writes for the same choices."""

import os
import re
import shutil

from qgis.core import (QgsProcessing, QgsProcessingAlgorithm, QgsProcessingException,
                       QgsProcessingFeatureSourceDefinition, QgsProcessingOutputNumber,
                       QgsProcessingParameterBoolean, QgsProcessingParameterCrs,
                       QgsProcessingParameterDefinition, QgsProcessingParameterFeatureSource,
                       QgsProcessingParameterField, QgsProcessingParameterFileDestination,
                       QgsProcessingParameterNumber, QgsProcessingUtils, QgsProviderRegistry)
from qgis.PyQt.QtCore import QCoreApplication, QThread

from . import command_line

FILE_FILTER = ("Excel workbook (*.xlsx);;Excel 97-2003 workbook (*.xls);;XML (*.xml);;"
               "Tab-delimited text (*.txt)")
# GDAL names that carry a secret: it would show in the process list on the command line.
_SECRET = re.compile(r"(?i)(password|passwd|pwd|secret|token|key|signature|sig|credential)\s*="
                     r"|://[^/@:]*:[^/@]*@")
# The authorities whose codes PROJ knows by name; any other reference goes as WKT.
_PROJ_AUTHORITIES = ("EPSG:", "ESRI:", "IAU_2015:", "IGNF:", "OGC:")

HELP = """Exports the identifier, Area, Perimeter, Centroid, vertices (X, Y, Z, M) and chosen \
attribute fields of a layer's features, each shape first projected into the map reference, to an \
Excel workbook (.xlsx, .xls), an XML file (.xml) or a tab-delimited text file (.txt): the \
extension of the output file chooses. The file is the one the command-line host tarnwick2xl \
writes for the same choices.

Map reference: the CRS parameter; by default the project's CRS, and without a project \
(qgis_process without --PROJECT_PATH) the layer's own.

Advanced parameters: Area and Perimeter on the ellipsoid of the map reference's datum, in \
square metres and metres; the Part, Ring and Vertex numbers of each vertex; the centroid in \
longitude and latitude as well.

A layer GDAL cannot open by its own name (a memory or virtual layer, a layer of another provider \
or with a filter, selected features only) is first copied to a temporary GeoPackage, as \
Processing's GDAL algorithms do; its object IDs are then those of the copy.

An existing output file is replaced, and only by a complete new one: a failed or canceled export \
leaves it as it was.

Outputs: the file; FEATURES, the features exported; ROWS, the rows of a workbook or the lines of a \
text file below its header, or the lines of an XML file inside its root element."""


class ExportPropertiesAlgorithm(QgsProcessingAlgorithm):
    INPUT = "INPUT"
    ID_FIELD = "ID_FIELD"
    AREA = "AREA"
    PERIMETER = "PERIMETER"
    CENTROID = "CENTROID"
    VERTICES = "VERTICES"
    FIELDS = "FIELDS"
    GEODESIC = "GEODESIC"
    VERTEX_INDEX = "VERTEX_INDEX"
    CENTROID_LONLAT = "CENTROID_LONLAT"
    CRS = "CRS"
    THREADS = "THREADS"
    OUTPUT = "OUTPUT"
    FEATURES = "FEATURES"
    ROWS = "ROWS"

    def name(self):
        return "exportproperties"

    def displayName(self):  # noqa: N802 (QGIS's names from here on)
        return "Export feature properties"

    def shortDescription(self):
        return ("Identifier, Area, Perimeter, Centroid, vertices and fields of a layer's "
                "features, projected, to a workbook, XML or text")

    def shortHelpString(self):
        return HELP

    def tags(self):
        return ["area", "perimeter", "centroid", "vertices", "coordinates", "excel", "xls",
                "xlsx", "xml", "text", "export", "attributes", "table"]

    def createInstance(self):
        return ExportPropertiesAlgorithm()

    def initAlgorithm(self, config=None):
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "Input layer",
            [QgsProcessing.TypeVectorPoint, QgsProcessing.TypeVectorLine,
             QgsProcessing.TypeVectorPolygon]))
        self.addParameter(QgsProcessingParameterField(
            self.ID_FIELD, "Identifier field (by default the layer's object ID)",
            parentLayerParameterName=self.INPUT, optional=True))
        for name, description in ((self.AREA, "Area"), (self.PERIMETER, "Perimeter"),
                                  (self.CENTROID, "Centroid"),
                                  (self.VERTICES, "Vertices (X, Y, Z, M)")):
            self.addParameter(QgsProcessingParameterBoolean(name, description, False))
        self.addParameter(QgsProcessingParameterField(
            self.FIELDS, "Attribute fields", parentLayerParameterName=self.INPUT,
            allowMultiple=True, optional=True))
        advanced = [
            QgsProcessingParameterBoolean(
                self.GEODESIC, "Ellipsoidal Area and Perimeter (square metres and metres)",
                False),
            QgsProcessingParameterBoolean(
                self.VERTEX_INDEX, "Part, Ring and Vertex numbers of each vertex", False),
            QgsProcessingParameterBoolean(
                self.CENTROID_LONLAT, "Centroid in longitude and latitude too", False),
        ]
        for parameter in advanced:
            parameter.setFlags(parameter.flags() | QgsProcessingParameterDefinition.FlagAdvanced)
            self.addParameter(parameter)
        self.addParameter(QgsProcessingParameterCrs(
            self.CRS, "Map reference (by default the project's CRS)", "ProjectCrs",
            optional=True))
        threads = QgsProcessingParameterNumber(
            self.THREADS, "Threads (by default the cores available, for a workbook at most 8)",
            QgsProcessingParameterNumber.Integer, None, True, 1, 256)
        threads.setFlags(threads.flags() | QgsProcessingParameterDefinition.FlagAdvanced)
        self.addParameter(threads)
        self.addParameter(QgsProcessingParameterFileDestination(
            self.OUTPUT, "Output file", FILE_FILTER))
        self.addOutput(QgsProcessingOutputNumber(self.FEATURES, "Features exported"))
        self.addOutput(QgsProcessingOutputNumber(self.ROWS, "Rows written"))

    def processAlgorithm(self, parameters, context, feedback):
        output = self.parameterAsFileOutput(parameters, self.OUTPUT, context)
        if not output:
            raise QgsProcessingException("no output file given")
        try:
            program = command_line.program_path()
        except command_line.ExportFailed as failure:
            raise QgsProcessingException(failure.reason) from None
        dataset, layer, copy = self._dataset(parameters, context, feedback)
        try:
            request = self._request(parameters, context, dataset, layer, output)
            args = command_line.arguments(request, program)
            feedback.pushCommandInfo(" ".join(_shown(arg) for arg in args))
            figures = self._run(args, feedback)
        finally:
            if copy:
                shutil.rmtree(copy, ignore_errors=True)
        return {self.OUTPUT: output, self.FEATURES: figures.features, self.ROWS: figures.rows}

    def _request(self, parameters, context, dataset, layer, output):
        threads = None
        if parameters.get(self.THREADS) not in (None, ""):
            threads = self.parameterAsInt(parameters, self.THREADS, context)
        return command_line.Request(
            dataset=dataset, layer=layer, output=output,
            id_field=self.parameterAsString(parameters, self.ID_FIELD, context) or "",
            fields=self.parameterAsFields(parameters, self.FIELDS, context) or [],
            area=self.parameterAsBool(parameters, self.AREA, context),
            perimeter=self.parameterAsBool(parameters, self.PERIMETER, context),
            centroid=self.parameterAsBool(parameters, self.CENTROID, context),
            vertices=self.parameterAsBool(parameters, self.VERTICES, context),
            geodesic=self.parameterAsBool(parameters, self.GEODESIC, context),
            vertex_index=self.parameterAsBool(parameters, self.VERTEX_INDEX, context),
            centroid_lonlat=self.parameterAsBool(parameters, self.CENTROID_LONLAT, context),
            srs=_reference(self.parameterAsCrs(parameters, self.CRS, context)),
            threads=threads)

    def _dataset(self, parameters, context, feedback):
        """The GDAL name and layer name of the input for the program, and the folder of a
        temporary copy to remove afterwards (None when the layer is read where it is)."""
        value = parameters.get(self.INPUT)
        subset = False
        if isinstance(value, QgsProcessingFeatureSourceDefinition):
            subset = value.selectedFeaturesOnly or value.featureLimit != -1
            value = value.source.valueAsString(context.expressionContext(), "")
        layer = self.parameterAsVectorLayer({self.INPUT: value}, self.INPUT, context)
        if (layer is not None and layer.providerType() == "ogr" and not subset
                and not layer.subsetString()):
            parts = QgsProviderRegistry.instance().decodeUri("ogr", layer.source())
            extra = [key for key, part in parts.items()
                     if key not in ("path", "layerName", "layerId") and part]
            path = parts.get("path") or ""
            if path and not extra and not _SECRET.search(path):
                return path, parts.get("layerName") or _layer_name(path, parts.get("layerId")), None
        feedback.pushInfo("Copying the layer to a temporary GeoPackage for the export")
        path, name = self.parameterAsCompatibleSourceLayerPathAndLayerName(
            parameters, self.INPUT, context, [], "gpkg", feedback)
        if not path:
            raise QgsProcessingException(self.invalidSourceError(parameters, self.INPUT))
        path = QgsProviderRegistry.instance().decodeUri("ogr", path).get("path") or path
        folder = os.path.dirname(path)
        temporary = os.path.dirname(folder) == QgsProcessingUtils.tempFolder()
        return path, name or "", folder if temporary else None

    def _run(self, args, feedback):
        def progress(done, total):
            if total > 0:
                feedback.setProgress(100.0 * done / total)

        # On QGIS's own thread (qgis_process, processing.run from the console) the events are
        # ours to let through, or a Ctrl-C or a click on Cancel would wait for the end.
        application = QCoreApplication.instance()
        on_main_thread = application is not None and QThread.currentThread() == application.thread()

        def canceled():
            if on_main_thread:
                QCoreApplication.processEvents()
            return feedback.isCanceled()

        try:
            return command_line.run(args, progress, canceled, feedback.pushWarning,
                                    feedback.pushInfo)
        except command_line.ExportCanceled:
            raise QgsProcessingException(
                "Canceled: nothing was written; an earlier file of that name is as it was"
            ) from None
        except command_line.ExportFailed as failure:
            feedback.reportError(failure.reason, True)
            if failure.details:
                feedback.pushInfo(failure.details)
            raise QgsProcessingException(failure.reason) from None


def _layer_name(path, layer_id):
    """The name of the dataset's layer of that index (the first when none is given), so that a
    dataset of several layers exports the one QGIS shows."""
    from osgeo import ogr

    try:
        dataset = ogr.Open(path)
        layer = dataset.GetLayer(int(layer_id or 0)) if dataset is not None else None
        return layer.GetName() if layer is not None else ""
    except RuntimeError:  # GDAL's exceptions are on; the program will say what is wrong
        return ""


def _reference(crs):
    """The CRS as the program's --srs takes it: its code, or WKT where PROJ knows no code."""
    if not crs.isValid():
        return ""
    code = crs.authid()
    if code.startswith(_PROJ_AUTHORITIES):
        return code
    return crs.toWkt(crs.WKT_PREFERRED)


def _shown(argument):
    return "'" + argument.replace("'", "'\\''") + "'" if re.search(r"[^\w@%+=:,./-]", argument) \
        else argument

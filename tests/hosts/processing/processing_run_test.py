"""The algorithm run inside a QGIS program, as processing.run and the Toolbox run it: over layers
only QGIS holds (memory layers, selections, filtered layers), in the project's CRS, in a
background task as the Toolbox runs it, and canceled through its feedback. Each file is judged
against the command-line host's over a file that holds the same features."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from staging import Staging, long_lines, read  # noqa: E402

staging = None
application = None
plugin = None


def setUpModule():  # noqa: N802
    global staging, application, plugin
    staging = Staging()
    os.environ.update(staging.env)
    from qgis.core import QgsApplication

    application = QgsApplication([], False)
    application.initQgis()
    sys.path[:0] = ["/usr/share/qgis/python/plugins", staging.plugins]
    from processing.core.Processing import Processing

    Processing.initialize()
    import tarnwick2xl

    plugin = tarnwick2xl.classFactory(None)
    plugin.initProcessing()


def tearDownModule():  # noqa: N802
    from qgis.core import QgsProject

    QgsProject.instance().clear()
    plugin.unload()
    application.exitQgis()
    staging.close()


class ProcessingRun(unittest.TestCase):
    def setUp(self):
        from qgis.core import QgsProject

        self.project = QgsProject.instance()
        self.project.clear()

    def layer(self, uri, name, provider="ogr"):
        from qgis.core import QgsVectorLayer

        layer = QgsVectorLayer(uri, name, provider)
        self.assertTrue(layer.isValid(), uri)
        self.project.addMapLayer(layer)
        return layer

    def export(self, parameters, feedback=None):
        import processing

        return processing.run("tarnwick2xl:exportproperties", parameters, feedback=feedback)

    def assertSameAsCommandLine(self, ours, *options):  # noqa: N802
        theirs = ours + ".cli" + os.path.splitext(ours)[1]
        cli = staging.cli(*options, "-o", theirs, "--force")
        self.assertEqual(cli.returncode, 0, cli.stderr)
        self.assertTrue(read(ours) == read(theirs), f"{ours} and {theirs} differ")

    def test_the_provider_and_its_algorithm_are_in_the_registry(self):
        from qgis.core import QgsApplication

        registry = QgsApplication.processingRegistry()
        self.assertEqual(registry.providerById("tarnwick2xl").name(), "Tarnwick2Xl")
        algorithm = registry.algorithmById("tarnwick2xl:exportproperties")
        self.assertEqual(algorithm.displayName(), "Export feature properties")

    def test_selected_features_only(self):
        from qgis.core import QgsProcessingFeatureSourceDefinition

        parcels = self.layer(staging.path("data", "parcels.gpkg") + "|layername=parcels",
                             "parcels")
        parcels.selectByExpression("code IN ('007', '0815', '100')")
        ours = staging.path("selected.txt")
        result = self.export({"INPUT": QgsProcessingFeatureSourceDefinition(parcels.id(), True),
                              "AREA": True, "VERTICES": True, "FIELDS": ["code", "name"],
                              "CRS": "EPSG:3857", "OUTPUT": ours})
        self.assertEqual(result["FEATURES"], 3)
        self.assertSameAsCommandLine(
            ours, staging.path("data", "parcels.gpkg"), "--where", "code IN ('007', '0815', '100')",
            "--area", "--vertices", "--field", "code", "--field", "name", "--srs", "EPSG:3857")

    def test_a_filtered_layer_exports_what_its_filter_lets_through(self):
        parcels = self.layer(staging.path("data", "parcels.gpkg") + "|layername=parcels",
                             "parcels")
        parcels.setSubsetString("area_ha IS NULL")
        ours = staging.path("filtered.xml")
        self.export({"INPUT": parcels, "ID_FIELD": "code", "PERIMETER": True,
                     "CRS": "EPSG:3857", "OUTPUT": ours})
        self.assertSameAsCommandLine(ours, staging.path("data", "parcels.gpkg"), "--where",
                                     "area_ha IS NULL", "--id", "code", "--perimeter", "--srs",
                                     "EPSG:3857")

    def test_the_projects_crs_by_default_else_the_layers_own(self):
        from qgis.core import QgsCoordinateReferenceSystem, QgsProcessingContext

        wells = staging.path("data", "network.gpkg")
        layer = self.layer(wells + "|layername=wells", "wells")
        self.project.setCrs(QgsCoordinateReferenceSystem("EPSG:3035"))
        ours = staging.path("project-crs.txt")
        self.export({"INPUT": layer, "VERTICES": True, "OUTPUT": ours})
        self.assertSameAsCommandLine(ours, wells, "--layer", "wells", "--vertices", "--srs",
                                     "EPSG:3035")
        # Without a project, as in qgis_process without one.
        import processing

        context = QgsProcessingContext()
        context.setProject(None)
        own = staging.path("own-crs.txt")
        processing.run("tarnwick2xl:exportproperties",
                       {"INPUT": wells + "|layername=wells", "VERTICES": True, "OUTPUT": own},
                       context=context)
        self.assertSameAsCommandLine(own, wells, "--layer", "wells", "--vertices")

    def test_a_memory_layer_in_a_background_task_as_the_toolbox_runs_it(self):
        from qgis.core import (QgsApplication, QgsFeature, QgsGeometry, QgsProcessingAlgRunnerTask,
                               QgsProcessingContext, QgsProcessingFeedback, QgsProcessingUtils,
                               QgsVectorFileWriter, QgsVectorLayer)

        memory = QgsVectorLayer("Polygon?crs=EPSG:4326&field=name:string&field=value:double",
                                "drawn", "memory")
        shapes = [("Ω square", 1.5, "POLYGON((9 45,9.01 45,9.01 45.01,9 45.01,9 45))"),
                  ("tab\there", None, "POLYGON((9.1 45,9.12 45,9.11 45.02,9.1 45))")]
        for name, value, wkt in shapes:
            feature = QgsFeature(memory.fields())
            feature.setAttributes([name, value])
            feature.setGeometry(QgsGeometry.fromWkt(wkt))
            memory.dataProvider().addFeature(feature)
        self.project.addMapLayer(memory)
        # The same features in a file, for the command-line host.
        copy = staging.path("drawn.gpkg")
        options = QgsVectorFileWriter.SaveVectorOptions()
        QgsVectorFileWriter.writeAsVectorFormatV3(memory, copy, self.project.transformContext(),
                                                  options)

        ours = staging.path("drawn.xlsx")
        algorithm = QgsApplication.processingRegistry().createAlgorithmById(
            "tarnwick2xl:exportproperties")
        context = QgsProcessingContext()
        context.setProject(self.project)
        feedback = QgsProcessingFeedback()
        task = QgsProcessingAlgRunnerTask(
            algorithm, {"INPUT": memory.id(), "ID_FIELD": "name", "AREA": True,
                        "CENTROID": True, "FIELDS": ["value"], "CRS": "EPSG:3857",
                        "OUTPUT": ours}, context, feedback)
        finished = []
        task.executed.connect(lambda ok, outputs: finished.append((ok, outputs)))
        QgsApplication.taskManager().addTask(task)
        while not finished:
            QgsApplication.processEvents()
        ok, outputs = finished[0]
        self.assertTrue(ok)
        self.assertEqual(outputs["FEATURES"], 2)
        self.assertSameAsCommandLine(ours, copy, "--id", "name", "--area", "--centroid",
                                     "--field", "value", "--srs", "EPSG:3857")
        self.assertEqual(os.listdir(QgsProcessingUtils.tempFolder()), [],
                         "the temporary copy is gone with the run")

    def test_cancel_through_the_feedback_keeps_the_earlier_file(self):
        from qgis.core import QgsProcessingException, QgsProcessingFeedback

        lines = long_lines(staging.path("data", "medium.gpkg"), features=20000)
        folder = staging.folder("canceled")
        target = os.path.join(folder, "canceled.txt")
        with open(target, "wb") as earlier:
            earlier.write(b"earlier\r\n")
        feedback = QgsProcessingFeedback()
        # The user clicks Cancel once the progress bar moves.
        feedback.progressChanged.connect(lambda progress: feedback.cancel())
        with self.assertRaises(QgsProcessingException) as raised:
            self.export({"INPUT": lines, "VERTICES": True, "THREADS": 1, "OUTPUT": target},
                        feedback)
        self.assertIn("Canceled", str(raised.exception))
        self.assertEqual(read(target), b"earlier\r\n")
        self.assertEqual(os.listdir(folder), ["canceled.txt"], "no temporary file beside it")


if __name__ == "__main__":
    unittest.main()

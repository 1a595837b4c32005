"""Writes the chains of QGIS's own algorithms that do the export benchmark's jobs: as models,
so that bench/processing.sh can run each chain in one qgis_process call, its steps handing their
layers over in memory; and as one qgis_process call a step, the steps handing GeoPackages in FOLDER
to each other. Run with /usr/bin/python3 (python3-qgis):
chain_models.py FOLDER LAYER OUTPUT.xlsx

FOLDER/features.model3 and FOLDER/vertices.model3 (inputs "layer", outputs "measures:table" and
"points:table"); FOLDER/features-N.json and FOLDER/vertices-N.json, a line "ALGORITHM JSON" each.

features.model3: Reproject layer (EPSG:3857), then Refactor fields: ID, Area, Perimeter,
Centroid_X and Centroid_Y from planar expressions, and the fields, to the output.
vertices.model3: the same two steps, then Extract vertices and Refactor fields again for
Point_X, Point_Y, Point_Z and Point_M of each vertex.
"""
import json
import sys

from qgis.core import (QgsApplication, QgsCoordinateReferenceSystem, QgsProcessingModelAlgorithm,
                       QgsProcessingModelChildAlgorithm, QgsProcessingModelChildParameterSource,
                       QgsProcessingModelOutput, QgsProcessingModelParameter,
                       QgsProcessingParameterFeatureSource)

sys.path.append("/usr/share/qgis/python/plugins")

FIELDS = [("id", 4, "id"), ("name", 10, "name"), ("value", 6, "value"), ("day", 14, "day")]
MEASURES = [("ID", 4, '"fid"'), ("Area", 6, "area($geometry)"),
            ("Perimeter", 6, "perimeter($geometry)"),
            ("Centroid_X", 6, "x(centroid($geometry))"),
            ("Centroid_Y", 6, "y(centroid($geometry))")]
POINT = [("Point_X", 6, "x($geometry)"), ("Point_Y", 6, "y($geometry)"),
         ("Point_Z", 6, "z($geometry)"), ("Point_M", 6, "m($geometry)")]


def mapping(columns):
    return [{"name": name, "type": kind, "length": 0, "precision": 0, "expression": expression}
            for name, kind, expression in columns]


# After Extract vertices: the columns as they are, and each vertex's coordinates.
def point_mapping():
    return mapping([(n, k, f'"{n}"') for n, k, _ in MEASURES + FIELDS] + POINT)


def static(value):
    return [QgsProcessingModelChildParameterSource.fromStaticValue(value)]


def child(model, child_id, algorithm, inputs, source, last=False):
    step = QgsProcessingModelChildAlgorithm(algorithm)
    step.setChildId(child_id)
    step.addParameterSources("INPUT", source)
    for name, value in inputs.items():
        step.addParameterSources(name, static(value))
    if last:
        output = QgsProcessingModelOutput("table", "Table")
        output.setChildOutputName("OUTPUT")
        output.setChildId(child_id)
        step.setModelOutputs({"table": output})
    model.addChildAlgorithm(step)
    return [QgsProcessingModelChildParameterSource.fromChildOutput(child_id, "OUTPUT")]


def model(name, with_vertices):
    chain = QgsProcessingModelAlgorithm(name, "benchmark")
    chain.addModelParameter(QgsProcessingParameterFeatureSource("layer", "Layer"),
                            QgsProcessingModelParameter("layer"))
    source = [QgsProcessingModelChildParameterSource.fromModelParameter("layer")]
    source = child(chain, "reproject", "native:reprojectlayer",
                   {"TARGET_CRS": QgsCoordinateReferenceSystem("EPSG:3857")}, source)
    source = child(chain, "measures", "native:refactorfields",
                   {"FIELDS_MAPPING": mapping(MEASURES + FIELDS)}, source, not with_vertices)
    if with_vertices:
        source = child(chain, "vertices", "native:extractvertices", {}, source)
        child(chain, "points", "native:refactorfields", {"FIELDS_MAPPING": point_mapping()},
              source, True)
    chain.updateDestinationParameters()
    return chain


def calls(folder, layer, output, with_vertices):
    """The chain as one qgis_process call a step, the algorithms a shell user reaches for (3.22's
    qgis_process cannot pass Refactor fields its mapping): the qgis_process arguments of each."""
    steps = [("native:reprojectlayer", ["TARGET_CRS=EPSG:3857"]),
             ("qgis:exportaddgeometrycolumns", ["CALC_METHOD=0"]),
             ("native:fieldcalculator", calculated("Centroid_X", "x(centroid($geometry))")),
             ("native:fieldcalculator", calculated("Centroid_Y", "y(centroid($geometry))"))]
    if with_vertices:
        steps += [("native:extractvertices", []),
                  ("native:addxyfields", ["CRS=EPSG:3857", "PREFIX=Point_"]),
                  ("native:fieldcalculator", calculated("Point_Z", "z($geometry)")),
                  ("native:fieldcalculator", calculated("Point_M", "m($geometry)"))]
    source = layer
    for number, (algorithm, inputs) in enumerate(steps, 1):
        target = output if number == len(steps) else f"{folder}/step{number}.gpkg"
        yield ["run", algorithm, "--", f"INPUT={source}", *inputs, f"OUTPUT={target}"]
        source = target


def calculated(name, formula):
    return [f"FIELD_NAME={name}", "FIELD_TYPE=0", "FIELD_LENGTH=0", "FIELD_PRECISION=0",
            f"FORMULA={formula}"]


def main(folder, layer, output):
    application = QgsApplication([], False)
    application.initQgis()
    from processing.core.Processing import Processing

    Processing.initialize()
    for name, with_vertices in (("features", False), ("vertices", True)):
        if not model(name, with_vertices).toFile(f"{folder}/{name}.model3"):
            raise SystemExit(f"cannot write {folder}/{name}.model3")
        with open(f"{folder}/{name}.calls", "w", encoding="utf-8") as out:
            for arguments in calls(folder, layer, output, with_vertices):
                out.write(json.dumps(arguments) + "\n")
    application.exitQgis()


if __name__ == "__main__":
    main(*sys.argv[1:])

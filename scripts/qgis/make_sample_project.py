"""Makes the sample QGIS project of the plug-in check from the sample map's datasets.

The project is in Web Mercator (EPSG:3857) over data in WGS 84, so every shape is projected on
the way out: the parcels at the top, then the group "network" with the wells, the sensors and
the pipes. Run with /usr/bin/python3 (python3-qgis): make_sample_project.py EXAMPLES OUT.qgs
"""
import sys

from qgis.core import (QgsApplication, QgsCoordinateReferenceSystem, QgsProject,
                       QgsVectorLayer)


def main(examples, out):
    app = QgsApplication([], False)
    QgsApplication.setPrefixPath("/usr", True)
    app.initQgis()
    project = QgsProject()
    project.setCrs(QgsCoordinateReferenceSystem("EPSG:3857"))
    root = project.layerTreeRoot()

    def add(path, name, parent):
        layer = QgsVectorLayer(f"{examples}/{path}|layername={name}", name, "ogr")
        if not layer.isValid():
            raise SystemExit(f"cannot open {name} of {path}")
        project.addMapLayer(layer, False)
        parent.addLayer(layer)

    add("parcels.gpkg", "parcels", root)
    network = root.addGroup("network")
    for name in ("wells", "sensors", "pipes"):
        add("network.gpkg", name, network)
    ok = project.write(out)
    del project
    app.exitQgis()
    if not ok:
        raise SystemExit(f"cannot write {out}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

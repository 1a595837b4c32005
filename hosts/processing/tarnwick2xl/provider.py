"""The provider "Tarnwick2Xl" and its one algorithm."""

import os

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

from .export_algorithm import ExportPropertiesAlgorithm


class Tarnwick2XlProvider(QgsProcessingProvider):
    def id(self):
        return "tarnwick2xl"

    def name(self):
        return "Tarnwick2Xl"

    def longName(self):  # noqa: N802
        return "Tarnwick2Xl: feature properties to a workbook, XML or text"

    def icon(self):
        picture = os.path.join(os.path.dirname(__file__), "icon.png")
        return QIcon(picture) if os.path.exists(picture) else super().icon()

    def loadAlgorithms(self):  # noqa: N802
        self.addAlgorithm(ExportPropertiesAlgorithm())

"""The plug-in QGIS loads: it adds the provider to the Processing registry, in the desktop and in
qgis_process alike, and takes it away again when unloaded."""

from qgis.core import QgsApplication

from .provider import Tarnwick2XlProvider


class Tarnwick2XlPlugin:
    def __init__(self, iface=None):
        self.iface = iface
        self.provider = None

    def initProcessing(self):  # noqa: N802 (QGIS's names from here on)
        if self.provider is None:
            self.provider = Tarnwick2XlProvider()
            QgsApplication.processingRegistry().addProvider(self.provider)

    def initGui(self):
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            QgsApplication.processingRegistry().removeProvider(self.provider)
            self.provider = None

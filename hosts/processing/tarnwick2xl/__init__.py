"""The Processing provider Tarnwick2Xl: the feature properties export as an algorithm of QGIS's
Toolbox, batch mode, models, processing.run and qgis_process, over the command-line host."""


def classFactory(iface):  # noqa: N802 (QGIS's name)
    from .plugin import Tarnwick2XlPlugin

    return Tarnwick2XlPlugin(iface)

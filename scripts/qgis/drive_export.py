"""Plays the user inside real QGIS, run by `qgis --code` once the project and the plug-ins are
loaded: finds the plug-in's action, selects three parcels, opens the dialog, checks its lists,
fills it in, takes a screenshot of it over QGIS, exports the selected parcels to a workbook and
to a tab-delimited text file, runs the Processing algorithm over the same selection with
processing.run, tries to save over the files of the project's layers (one added while the dialog
is open too), and quits QGIS with the dialog open.

Each step runs from the event loop after the one before, so that QGIS paints and handles its
events in between. Environment: TARNWICK_CHECK_DIR (outputs and driver.log; result.txt says
"passed" or lists the failures), TARNWICK_CHECK_DATA (the folder of the project's datasets, with
pipes.shp beside them) and TARNWICK_SCREENSHOT (the PNG to write).
"""
import hashlib
import os
import traceback

from qgis.core import Qgis, QgsProject, QgsSettings, QgsVectorLayer
from qgis.PyQt.QtCore import QMetaObject, Qt, QTimer
from qgis.PyQt.QtWidgets import (QAbstractButton, QAction, QApplication, QCheckBox, QComboBox,
                                 QDialog, QDialogButtonBox, QLabel, QLineEdit, QWidget,
                                 QFileDialog, QListWidget, QMessageBox, QPushButton,
                                 QRadioButton, QToolBar)
from qgis.utils import iface

WORK = os.environ["TARNWICK_CHECK_DIR"]
DATA = os.environ["TARNWICK_CHECK_DATA"]
SCREENSHOT = os.environ["TARNWICK_SCREENSHOT"]
SELECTED = ("001", "007", "0815")

log = open(os.path.join(WORK, "driver.log"), "w", encoding="utf-8")
failures = []
state = {}


def check(condition, what):
    log.write(("ok    " if condition else "FAIL  ") + what + "\n")
    log.flush()
    if not condition:
        failures.append(what)
    return condition


def main_window():
    return iface.mainWindow()


def dialog():
    return main_window().findChild(QDialog, "FrmExportDialog")


def control(kind, name):
    found = dialog().findChild(kind, name)
    if found is None:
        raise RuntimeError(f"the dialog has no {kind.__name__} {name}")
    return found


def items(combo_name):
    combo = control(QComboBox, combo_name)
    return [combo.itemText(i) for i in range(combo.count())]


def choose(combo_name, text):
    combo = control(QComboBox, combo_name)
    index = combo.findText(text)
    if not check(index >= 0, f"{combo_name} lists {text!r}"):
        return
    combo.setCurrentIndex(index)
    combo.activated[int].emit(index)


def place_main_window():
    window = main_window()
    window.showNormal()
    window.setGeometry(0, 0, 1280, 800)
    action = window.findChild(QAction, "ExportFeaturesToFile")
    state["action"] = action
    if not check(action is not None, "the plug-in's action is in QGIS"):
        raise RuntimeError("no action")
    check(action.text() == "Export Features Properties to File", "the action has the caption")
    # QGIS sets a toolbar action's tooltip in bold.
    tooltip = action.toolTip().replace("<b>", "").replace("</b>", "")
    check(tooltip == "Export Features Properties to File", f"the action has the tooltip")
    check(not action.icon().isNull(), "the action has the picture")
    check(action.isEnabled(), "the action is enabled over a project with polygons")
    toolbar = window.findChild(QToolBar, "Tarnwick2XlToolBar")
    check(toolbar is not None and action in toolbar.actions(), "the action is on its toolbar")
    submenus = [a.menu() for a in iface.vectorMenu().actions() if a.menu() is not None]
    check(any(action in menu.actions() for menu in submenus), "the action is in the Vector menu")
    ellipsoidal = window.findChild(QAction, "Tarnwick2XlEllipsoidalMeasures")
    check(ellipsoidal is not None and ellipsoidal.text() == "Ellipsoidal measures"
          and ellipsoidal.isCheckable() and not ellipsoidal.isChecked(),
          "an unticked 'Ellipsoidal measures' entry stands beside the action")
    check(ellipsoidal is not None and any(action in menu.actions() and ellipsoidal in menu.actions()
                                          for menu in submenus),
          "the entry is in the action's submenu")
    if ellipsoidal is not None:
        ellipsoidal.setChecked(True)
        check(QgsSettings().value("tarnwick2xl/ellipsoidalMeasures", False, type=bool),
              "ticking the entry is remembered in QGIS's settings")
        ellipsoidal.setChecked(False)
        check(not QgsSettings().value("tarnwick2xl/ellipsoidalMeasures", True, type=bool),
              "unticking it is remembered too")


def select_parcels():
    parcels = QgsProject.instance().mapLayersByName("parcels")[0]
    quoted = ",".join(f"'{code}'" for code in SELECTED)
    parcels.selectByExpression(f"code IN ({quoted})")
    check(parcels.selectedFeatureCount() == len(SELECTED), "three parcels are selected")
    # The map shows them, for the screenshot.
    iface.setActiveLayer(parcels)
    iface.zoomToActiveLayer()


def open_dialog():
    state["action"].trigger()


def check_captions_fit(form):
    """Each caption fits its control in QGIS's own font, style and style sheet."""
    for widget in form.findChildren(QWidget):
        text = widget.text() if isinstance(widget, (QAbstractButton, QLabel)) else ""
        if not text:
            continue
        if isinstance(widget, QPushButton):
            needed = widget.fontMetrics().horizontalAdvance(text.replace("&", ""))
        else:
            needed = widget.sizeHint().width()
        check(widget.width() >= needed,
              f"{widget.objectName()} ({text!r}) is {widget.width()} px wide, its caption needs "
              f"{needed}")


def check_dialog_and_fill_it():
    form = dialog()
    if not check(form is not None and form.isVisible(), "a click opens the dialog"):
        raise RuntimeError("no dialog")
    check(form.parentWidget() is main_window(), "the dialog is owned by the main window")
    check(not form.isModal(), "the dialog is modeless")
    check_captions_fit(form)
    control(QRadioButton, "opLayerType(0)").click()
    check(items("CboPolygonLayer") == ["wells", "sensors"], "point layers come from the group")
    control(QRadioButton, "opLayerType(1)").click()
    check(items("CboPolygonLayer") == ["pipes"], "line layers come from the group")
    control(QRadioButton, "opLayerType(2)").click()
    check(items("CboPolygonLayer") == ["parcels"], "the polygon layer is listed")
    choose("CboPolygonLayer", "parcels")
    check(items("CboIdentifierField")[:2] == ["fid", "code"], "the fields start with the key")
    choose("CboIdentifierField", "code")
    selected = control(QRadioButton, "OptSelectedFeatures")
    check(selected.isEnabled(), "Selected Features is offered with a selection")
    selected.click()
    for name in ("ChkArea", "ChkPerimeter", "ChkCentroidCoordinates", "chkPointsCoordinates"):
        control(QCheckBox, name).click()
    fields = control(QListWidget, "LstFields")
    matches = fields.findItems("name", Qt.MatchExactly)
    if check(len(matches) == 1, "the field list has 'name'"):
        matches[0].setCheckState(Qt.Checked)
    control(QRadioButton, "opExport(0)").click()
    form.move(720, 90)
    form.raise_()
    form.activateWindow()


def take_screenshot():
    picture = QApplication.primaryScreen().grabWindow(0)
    check(picture.save(SCREENSHOT, "PNG"), f"screenshot saved to {SCREENSHOT}")


def guarded(function):
    """A callback from the event loop: an exception is a failure, not Python's error dialog."""
    def call():
        try:
            function()
        except Exception:
            check(False, f"{function.__name__} raised:\n{traceback.format_exc()}")
    return call


def describe_windows():
    modal = QApplication.activeModalWidget()
    shown = [f"{type(w).__name__} {w.objectName()!r} {w.windowTitle()!r}"
             for w in QApplication.topLevelWidgets() if w.isVisible()]
    return f"modal: {type(modal).__name__ if modal else None}; windows: {shown}"


def watchdog():
    check(False, "the driver finished in time; " + describe_windows())
    picture = QApplication.primaryScreen().grabWindow(0)
    picture.save(os.path.join(WORK, "stuck.png"), "PNG")
    finish()
    QApplication.exit(3)


def answer_save_as(path, tries=50):
    modal = QApplication.activeModalWidget()
    log.write("answering Save As: " + describe_windows() + "\n")
    if isinstance(modal, QFileDialog):
        # As the user does it: the name typed into the file name box, then Save.
        edit = modal.findChild(QLineEdit, "fileNameEdit")
        buttons = modal.findChild(QDialogButtonBox, "buttonBox")
        if not check(edit is not None and buttons is not None, "the Save As dialog is Qt's"):
            QMetaObject.invokeMethod(modal, "reject")
            return
        edit.setText(path)
        buttons.button(QDialogButtonBox.Save).click()
        log.write(f"after Save: {describe_windows()}\n")
    elif isinstance(modal, QMessageBox):
        check(False, "no message box during the export: " + modal.text())
        QMetaObject.invokeMethod(modal, "accept")
    elif tries > 0:
        QTimer.singleShot(100, guarded(lambda: answer_save_as(path, tries - 1)))
    else:
        check(False, "the Save As dialog appeared")


def export_to(option, name):
    def step():
        path = os.path.join(WORK, name)
        control(QRadioButton, option).click()
        QTimer.singleShot(200, guarded(lambda: answer_save_as(path)))
        control(QPushButton, "CmdExport").click()
        check(os.path.isfile(path), f"the export wrote {name}")
        bar = iface.messageBar()
        check(bar.currentItem() is None, "no report in the message bar")
    return step


def digest(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def refused_over_input(option, name):
    def step():
        path = os.path.join(DATA, name)
        before = digest(path)
        bar = iface.messageBar()
        bar.clearWidgets()
        control(QRadioButton, option).click()
        QTimer.singleShot(200, guarded(lambda: answer_save_as(path)))
        control(QPushButton, "CmdExport").click()
        item = bar.currentItem()
        check(item is not None and item.level() == Qgis.Critical
              and item.text().startswith(f"Path/File access error: cannot write to '{path}'")
              and "which a dataset is read from" in item.text(),
              f"Save As onto the input {name} is refused in the message bar: "
              f"{item.text() if item is not None else None!r}")
        check(digest(path) == before, f"{name} is left byte for byte")
        bar.clearWidgets()
    return step


def processing_exports_the_same():
    """The Processing algorithm is in the registry, and processing.run exports the selected
    parcels with the dialog's choices to the same bytes as the dialog."""
    import processing
    from qgis.core import QgsApplication, QgsProcessingFeatureSourceDefinition

    name = "tarnwick2xl:exportproperties"
    algorithm = QgsApplication.processingRegistry().algorithmById(name)
    if not check(algorithm is not None, f"the Processing registry lists {name}"):
        return
    parcels = QgsProject.instance().mapLayersByName("parcels")[0]
    path = os.path.join(WORK, "processing.txt")
    results = processing.run(name, {
        "INPUT": QgsProcessingFeatureSourceDefinition(parcels.id(), True), "ID_FIELD": "code",
        "AREA": True, "PERIMETER": True, "CENTROID": True, "VERTICES": True, "FIELDS": ["name"],
        "OUTPUT": path})
    check(results["FEATURES"] == len(SELECTED), f"processing.run exported {results['FEATURES']} "
          f"features")
    with open(path, "rb") as ours, open(os.path.join(WORK, "selected.txt"), "rb") as dialogs:
        check(ours.read() == dialogs.read(), "processing.run wrote the dialog's text file")


def add_shapefile():
    pipes = QgsVectorLayer(os.path.join(DATA, "pipes.shp"), "pipes_shp", "ogr")
    check(pipes.isValid(), "the shapefile opens in QGIS")
    QgsProject.instance().addMapLayer(pipes)


def close_dialog():
    control(QPushButton, "CmdCancel").click()
    check(dialog() is None or not dialog().isVisible(), "Cancel closes the dialog")


def reopen_dialog():
    # Left open: quitting QGIS unloads the plug-in with its dialog on the screen.
    state["action"].trigger()
    check(dialog() is not None and dialog().isVisible(), "the dialog opens again")


STEPS = [place_main_window, select_parcels, open_dialog, check_dialog_and_fill_it,
         take_screenshot, export_to("opExport(0)", "selected.xls"),
         export_to("opExport(2)", "selected.txt"), processing_exports_the_same,
         refused_over_input("opExport(0)", "parcels.gpkg"),
         add_shapefile, refused_over_input("opExport(2)", "pipes.shp"),
         refused_over_input("opExport(1)", "pipes.dbf"), close_dialog, reopen_dialog]


def finish():
    WATCHDOG.stop()
    if state.get("finished"):
        return
    state["finished"] = True
    with open(os.path.join(WORK, "result.txt"), "w", encoding="utf-8") as out:
        out.write("passed\n" if not failures else "".join(f + "\n" for f in failures))
    log.close()
    QgsProject.instance().setDirty(False)
    QTimer.singleShot(0, iface.actionExit().trigger)


def run(index=0):
    if index == len(STEPS):
        finish()
        return
    try:
        STEPS[index]()
    except Exception:
        check(False, f"step {STEPS[index].__name__} raised:\n{traceback.format_exc()}")
        finish()
        return
    QTimer.singleShot(400, lambda: run(index + 1))


WATCHDOG = QTimer()
WATCHDOG.setSingleShot(True)
WATCHDOG.timeout.connect(watchdog)
WATCHDOG.start(60000)
QTimer.singleShot(500, run)

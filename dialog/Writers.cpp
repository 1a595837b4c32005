/*
 * Connects the dialog to the exporter: the fixed-format writers pass their format name to
 * ExportInFormat, which builds the request, runs it and hands the result to ExportEnded.
 */
#include "dialog/Writers.h"

#include "dialog/FrmExportDialog.h"
#include "export/Export.h"
#include "platform/RunContext.h"

namespace tarnwick {

void ExportInFormat(FrmExportDialog& dialog, const std::string& format) {
    dialog.ExportEnded(Export(dialog.RequestFromControls(format), CurrentRunContext()));
}

void ExportExcell(FrmExportDialog& dialog) {
    ExportInFormat(dialog, "excel");
}

void ExportGoogleMapXML(FrmExportDialog& dialog) {
    ExportInFormat(dialog, "xml");
}

void ExportTXT(FrmExportDialog& dialog) {
    ExportInFormat(dialog, "txt");
}

} // namespace tarnwick

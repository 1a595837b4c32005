#pragma once
// The three writers that Export runs: a workbook, an XML file, a tab-delimited text file.

namespace tarnwick {

class FrmExportDialog;

void ExportExcell(FrmExportDialog& dialog);
void ExportGoogleMapXML(FrmExportDialog& dialog);
void ExportTXT(FrmExportDialog& dialog);

} // namespace tarnwick

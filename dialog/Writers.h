#pragma once
// The writers Export runs, procedures of the dialog: each reads the dialog's controls into an
// export request in its format, runs the export, and clears CurrentLayer when the save-target
// prompt ends the run.

#include <string>

namespace tarnwick {

class FrmExportDialog;

void ExportExcell(FrmExportDialog& dialog);
void ExportGoogleMapXML(FrmExportDialog& dialog);
void ExportTXT(FrmExportDialog& dialog);

// The same for any format of the export's registry.
void ExportInFormat(FrmExportDialog& dialog, const std::string& format);

} // namespace tarnwick

#include "errors/ErrorHandling.h"
#include "export/Writers.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"

// Writers whose output is not built yet end through the error route with a clear message.
namespace tarnwick {

namespace {
void NotBuilt(const char* name) {
    ReportError(true, std::string(name) + " " + FormatErrorLine(0), errors::kNotBuiltYet,
                kSystemSource, std::string("This output is not built yet: ") + name, 4);
}
} // namespace

void ExportExcell(FrmExportDialog&) {
    NotBuilt("ExportExcell ");
}
} // namespace tarnwick

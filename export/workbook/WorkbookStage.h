#pragma once
// The workbook writer's stage: it starts the spreadsheet application, fills a worksheet of a new
// workbook with a header row and a row per feature (or per vertex), formats the header, saves
// the workbook and leaves the application with it to the user.

#include "export/WriterStage.h"

#include <memory>

namespace tarnwick {

std::unique_ptr<WriterStage> MakeWorkbookStage();

} // namespace tarnwick

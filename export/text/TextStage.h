#pragma once
// The tab-delimited text writer's stage: a header line, then a line per feature, and when
// vertices are asked for a continuation line per further vertex.

#include "export/WriterStage.h"

#include <memory>

namespace tarnwick {

std::unique_ptr<WriterStage> MakeTextStage();

} // namespace tarnwick

#pragma once
// The XML writer's stage: a declaration, a root element per layer kind, and an element per
// feature with its identifier, measures and fields as attributes and its vertices as child
// lines.

#include "export/WriterStage.h"

#include <memory>

namespace tarnwick {

std::unique_ptr<WriterStage> MakeXmlStage();

} // namespace tarnwick

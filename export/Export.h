#pragma once
// The one call every writer and host goes through: an export request in, its result out. It
// runs the steps every writer shares in their order: the save-target prompt, the wait cursor,
// the writer's opening, and for each layer its header, its feature source and plan, its
// features and its end; then the writer's closing, or on any failure the error route.

#include "export/ExportRequest.h"
#include "export/ExportResult.h"
#include "platform/RunContext.h"

namespace tarnwick {

// Runs in the context, bound on the calling thread for the call. A refusal ends it before
// anything is written; a failure is reported through the error route and given back. An
// error inside the error route itself is not caught.
ExportResult Export(const ExportRequest& request, RunContext& context);

} // namespace tarnwick

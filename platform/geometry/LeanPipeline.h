#pragma once
// PROJ's pipeline for an operation without its first step when that step only turns degrees
// into radians, and without its last when it only turns radians into degrees: PROJ spends about
// as long on such a step, and on running a pipeline of steps, as on the arithmetic of the
// projection itself. The coordinates are multiplied instead by the factor that PROJ's conversion
// multiplies them by, taken from that conversion, so the figures are the pipeline's to the last
// bit.

#include "platform/geometry/ProjContext.h"

#include <memory>

namespace tarnwick::geometry {

struct LeanPipeline {
    // Null when no step could be taken out: the operation is then used as it is.
    std::unique_ptr<PJ, PjDeleter> pj;
    // X and Y are multiplied by these before and after the steps that are left; 1 for none.
    double before = 1;
    double after = 1;
};

LeanPipeline MakeLeanPipeline(PJ_CONTEXT* context, PJ* operation);

} // namespace tarnwick::geometry

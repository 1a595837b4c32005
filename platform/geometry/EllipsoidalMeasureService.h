#pragma once
// The platform's ellipsoidal measures over the shapes made here, each thread with measures of its
// own, since PROJ objects belong to the thread that made them.

#include "platform/IEllipsoidalMeasures.h"

#include <memory>

namespace tarnwick::geometry {

// Raises kProjectionError, on the calling thread, when the reference has no horizontal datum.
std::shared_ptr<IEllipsoidalMeasures>
MakeEllipsoidalMeasures(const std::shared_ptr<ISpatialReference>& reference);

} // namespace tarnwick::geometry

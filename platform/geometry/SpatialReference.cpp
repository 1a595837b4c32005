#include "platform/geometry/SpatialReference.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/ProjContext.h"

#include <memory>

namespace tarnwick::geometry {

std::shared_ptr<SpatialReference> SpatialReference::FromDefinition(const std::string& text) {
    if (text.empty()) {
        return std::make_shared<SpatialReference>(Token{}, std::string(), "Unknown");
    }
    auto& context = ProjContext::ForThisThread();
    context.ClearMessage();
    std::unique_ptr<PJ, PjDeleter> crs(context.CreateCrs(text));
    if (!crs) {
        // The context's error code may be left from an earlier call; what PROJ logged is not.
        std::string reason = context.Describe(0);
        if (reason.empty()) {
            reason = "it is not a coordinate reference system";
        }
        Raise(errors::kProjectionError, "PROJ",
              "The spatial reference '" + text + "' is not understood: " + reason);
    }
    const char* name = proj_get_name(crs.get());
    return std::make_shared<SpatialReference>(Token{}, text,
                                              name != nullptr && *name ? name : text);
}

} // namespace tarnwick::geometry

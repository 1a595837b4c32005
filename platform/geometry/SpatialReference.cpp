/*
 * Turns a definition into a spatial reference by having this thread's PROJ context parse it; the
 * PROJ object only checks the text and supplies a name, and is freed on return.
 */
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
    // Cleared so that a refusal below does not report an earlier call's message.
    context.ClearMessage();
    std::unique_ptr<PJ, PjDeleter> crs(context.CreateCrs(text));
    if (!crs) {
        Raise(errors::kProjectionError, "PROJ",
              "The spatial reference '" + text + "' " +
                  context.WhyNoReference("it is not a coordinate reference system"));
    }
    const char* name = proj_get_name(crs.get());
    return std::make_shared<SpatialReference>(Token{}, text,
                                              name != nullptr && *name ? name : text);
}

} // namespace tarnwick::geometry

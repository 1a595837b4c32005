/*
 * Settles the comparison by text where it can and has PROJ parse the definitions only when they
 * differ.
 */
#include "platform/geometry/SameReference.h"

#include "platform/geometry/ProjContext.h"

#include <memory>

namespace tarnwick::geometry {

bool SameReference(ISpatialReference& a, ISpatialReference& b) {
    const std::string first = a.Definition();
    const std::string second = b.Definition();
    // Must precede the text comparison, which would call two empty definitions the same.
    if (first.empty() || second.empty()) {
        return false;
    }
    if (first == second) {
        return true;
    }
    ProjContext& context = ProjContext::ForThisThread();
    std::unique_ptr<PJ, PjDeleter> one(context.CreateCrs(first));
    // Made only once the first was read, so a non-null other implies both exist.
    std::unique_ptr<PJ, PjDeleter> other(one ? context.CreateCrs(second) : nullptr);
    return other && proj_is_equivalent_to_with_ctx(context.Get(), one.get(), other.get(),
                                                   PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS);
}

} // namespace tarnwick::geometry

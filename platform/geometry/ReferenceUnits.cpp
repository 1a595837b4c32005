/*
 * Asks PROJ what a definition's horizontal part is called, which unit its first axis has and
 * whether it is geographic. Each call makes a context of its own with logging off, so it leaves
 * the thread's shared context and its kept messages alone. The parsed reference is unwrapped
 * first, and every answer is read from what remains.
 */
#include "platform/geometry/ReferenceUnits.h"

#include <memory>
#include <proj.h>

namespace tarnwick::geometry {

namespace {

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
    PJ_CONTEXT* context;
    void operator()(PJ* object) const { proj_destroy(object); }
};
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// Takes at most four layers off, so a bound reference around a compound one is followed through
// both. The inner object is fetched before the assignment destroys the outer one; a null from PROJ
// ends the loop and is returned.
Object Horizontal(PJ_CONTEXT* context, Object crs) {
    for (int depth = 0; crs && depth < 4; ++depth) {
        const PJ_TYPE type = proj_get_type(crs.get());
        if (type == PJ_TYPE_BOUND_CRS) {
            crs = Object(proj_get_source_crs(context, crs.get()), {context});
        } else if (type == PJ_TYPE_COMPOUND_CRS) {
            crs = Object(proj_crs_get_sub_crs(context, crs.get(), 0), {context});
        } else {
            break;
        }
    }
    return crs;
}

} // namespace

std::optional<ReferenceUnits> DescribeReference(const std::string& definition) {
    if (definition.empty()) {
        return std::nullopt;
    }
    // Declared before the objects made with it, so it is destroyed after them.
    const std::unique_ptr<PJ_CONTEXT, ContextDeleter> owner(proj_context_create());
    PJ_CONTEXT* context = owner.get();
    proj_log_level(context, PJ_LOG_NONE);
    Object crs = Horizontal(context, Object(proj_create(context, definition.c_str()), {context}));
    if (!crs) {
        return std::nullopt;
    }
    ReferenceUnits reference;
    const char* authority = proj_get_id_auth_name(crs.get(), 0);
    const char* code = proj_get_id_code(crs.get(), 0);
    const char* name = proj_get_name(crs.get());
    // An authority without a code, or the reverse, falls back to the name, then to the definition
    // itself.
    reference.label = authority != nullptr && code != nullptr
                          ? std::string(authority) + ":" + code
                          : (name != nullptr ? name : definition);
    const PJ_TYPE type = proj_get_type(crs.get());
    reference.geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
    const Object cs(proj_crs_get_coordinate_system(context, crs.get()), {context});
    const char* unit = nullptr;
    if (cs &&
        proj_cs_get_axis_info(context, cs.get(), 0, nullptr, nullptr, nullptr, nullptr, &unit,
                              nullptr, nullptr) &&
        unit != nullptr) {
        // Copied because the text belongs to the coordinate system object, which ends with this
        // call.
        reference.unit = unit;
    }
    return reference;
}

} // namespace tarnwick::geometry

#include "hosts/cli/RunSummary.h"

#include <map>
#include <memory>
#include <proj.h>

namespace tarnwick::cli {

namespace {

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
    PJ_CONTEXT* context;
    void operator()(PJ* object) const { proj_destroy(object); }
};
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// A bound reference's measures are those of its source, a compound one's those of its first,
// horizontal, part.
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

std::string Plural(const std::string& unit) {
    static const std::map<std::string, std::string> irregular{
        {"foot", "feet"}, {"US survey foot", "US survey feet"}, {"Clarke's foot", "Clarke's feet"}};
    const auto found = irregular.find(unit);
    return found != irregular.end() ? found->second : unit + "s";
}

} // namespace

std::optional<MapReference> DescribeMapReference(const std::string& definition) {
    if (definition.empty()) {
        return std::nullopt;
    }
    const std::unique_ptr<PJ_CONTEXT, ContextDeleter> owner(proj_context_create());
    PJ_CONTEXT* context = owner.get();
    proj_log_level(context, PJ_LOG_NONE);
    Object crs = Horizontal(context, Object(proj_create(context, definition.c_str()), {context}));
    if (!crs) {
        return std::nullopt;
    }
    MapReference reference;
    const char* authority = proj_get_id_auth_name(crs.get(), 0);
    const char* code = proj_get_id_code(crs.get(), 0);
    const char* name = proj_get_name(crs.get());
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
        reference.unit = unit;
    }
    return reference;
}

namespace {

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

// "; map reference EPSG:6933 (metre): Area in square metres", with the warning of degrees.
std::string ReferenceText(bool geodesic, const std::optional<MapReference>& reference) {
    std::string line = "; map reference ";
    if (!reference) {
        return line + "none: measures in the layer's own units";
    }
    line += reference->label;
    if (!reference->unit.empty()) {
        line += " (" + reference->unit + ")";
    }
    if (geodesic) {
        return line + ": Area in square metres on the ellipsoid";
    }
    if (!reference->unit.empty()) {
        line += ": Area in square " + Plural(reference->unit);
    }
    if (reference->geographic) {
        line += "; warning: the reference is geographic, so areas are in square degrees: "
                "choose a projected one with --srs, or --geodesic, for square metres";
    }
    return line;
}

} // namespace

std::string SummaryLine(const RunFigures& figures, const std::optional<MapReference>& reference) {
    std::string line = Counted(figures.features, " feature", " features");
    if (figures.vertexRows) {
        line += ", " + Counted(*figures.vertexRows, " vertex row", " vertex rows");
    }
    return line + " to " + figures.output + ReferenceText(figures.geodesic, reference);
}

std::string NumericFiguresLine(int64_t features, int64_t rows) {
    return "done " + std::to_string(features) + " " + std::to_string(rows);
}

std::string LayersSummaryLine(const std::vector<LayerFigures>& layers, const std::string& workbook,
                              bool geodesic, const std::optional<MapReference>& reference) {
    int64_t features = 0;
    std::string each;
    for (const auto& [layer, figures] : layers) {
        features += figures.features;
        each += (each.empty() ? "" : ", ") + layer + " " + std::to_string(figures.features);
        if (figures.vertexRows) {
            each += " (" + Counted(*figures.vertexRows, " vertex row", " vertex rows") + ")";
        }
        if (workbook.empty()) {
            each += " to " + figures.output;
        }
    }
    std::string line = Counted(features, " feature", " features") + " of " +
                       Counted(static_cast<int64_t>(layers.size()), " layer", " layers");
    line += workbook.empty() ? ": " + each : " to " + workbook + ": " + each;
    return line + ReferenceText(geodesic, reference);
}

} // namespace tarnwick::cli

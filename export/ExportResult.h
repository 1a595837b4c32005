#pragma once
// What an export did, for its host to read: done, refused before anything was written, failed
// with the error its report showed, or cancelled; and the figures of what it wrote.

#include "platform/AreaOfUseTally.h"
#include "platform/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

enum class ExportStatus {
    Done,
    Refused,   // ended before the writer's opening; see the refusal
    Failed,    // took the error route, which reported the error
    Cancelled, // stopped by the request's flag; the target is as it was
};

struct Refusal {
    enum class Reason {
        SaveAsCancelled,   // the Save As dialog gave no file
        OverwriteDeclined, // No to the overwrite question
        TargetExists,      // the request refuses to replace it
        UnknownIdentifier, // with FieldNames: no listed field of that name
        UnknownField,      // the same for a field
    };
    Reason reason = Reason::SaveAsCancelled;
    // The target's path, or the name of the field.
    std::string subject{};
    // Of a field: the layer, and the texts of its field list.
    std::string layer{};
    std::vector<std::string> listedFields{};
};

// What one layer put out: the features, and the rows (workbook) or lines (text and XML) they
// took, the header and the file's first and last lines left out.
struct LayerFigures {
    std::string layer{};
    int64_t features = 0;
    int64_t rows = 0;
    // The file the layer went to.
    std::string file{};
};

struct ExportResult {
    ExportStatus status = ExportStatus::Done;
    std::optional<Refusal> refusal;
    // Failed: the error the report showed.
    std::optional<Error> error;
    // The layers begun, in order: with a failure, the last is the failing one, with what it put
    // out before the failure.
    std::vector<LayerFigures> layers;
    // Files complete in their target's place, in the order written.
    std::vector<std::string> filesWritten;
    // Vertices projected outside the area of use of the map's reference.
    AreaOfUseTally outsideAreaOfUse;

    bool Done() const { return status == ExportStatus::Done; }
};

} // namespace tarnwick

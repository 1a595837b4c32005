#pragma once
// The run notices of a host with windows: gathered while the run goes, shown as one warning once
// its file is written, and forgotten when it fails (the error is then what the user must see).

#include "platform/AreaOfUseTally.h"
#include "platform/IRunNotices.h"

#include <functional>
#include <string>

namespace tarnwick {

class NoticesAtRunEnd final : public IRunNotices {
public:
    // Shows one warning, a sentence without a lead.
    using Show = std::function<void(const std::string& warning)>;
    explicit NoticesAtRunEnd(Show show) : show_(std::move(show)) {}

    void VerticesOutsideAreaOfUse(const std::string& layer, const std::string& feature,
                                  int64_t vertices, const std::string& reference) override {
        outsideAreaOfUse_.Add(layer, feature, vertices, reference);
    }
    void RunEnded(bool written) override;

private:
    Show show_;
    AreaOfUseTally outsideAreaOfUse_;
};

} // namespace tarnwick

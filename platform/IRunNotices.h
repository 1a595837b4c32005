#pragma once
// What an export tells its host besides errors: things done as asked that the user may want to
// know about. Told on the thread that writes the output, in the layer's order of features; a
// host that does not listen installs none.

#include "platform/Unknown.h"

#include <cstdint>
#include <string>

namespace tarnwick {

class IRunNotices : public virtual IUnknown {
public:
    // The feature's shape had vertices outside the area of use of the map's reference, the
    // area its definition says it is meant for; they were projected all the same. feature is
    // the identifier's text.
    virtual void VerticesOutsideAreaOfUse(const std::string& layer, const std::string& feature,
                                          int64_t vertices, const std::string& reference) = 0;
    // The run is over: its file took the target's place (written), or it failed and left the
    // target as it was. A host that shows notices when a run ends does it now, and forgets them.
    virtual void RunEnded(bool /*written*/) {}
};

} // namespace tarnwick

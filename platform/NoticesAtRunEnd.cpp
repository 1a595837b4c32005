/*
 * Hands the tally's sentence to the host's callback, then empties the tally.
 */
#include "platform/NoticesAtRunEnd.h"

namespace tarnwick {

void NoticesAtRunEnd::RunEnded(bool written) {
    if (written && !outsideAreaOfUse_.Empty() && show_) {
        show_(outsideAreaOfUse_.Sentence());
    }
    outsideAreaOfUse_.Clear();
}

} // namespace tarnwick

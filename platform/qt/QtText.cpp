/*
 * Normalises the line ends first, then converts the text to a QString.
 */
#include "platform/qt/QtText.h"

#include "platform/TextLines.h"

namespace tarnwick::qt {

QString PlainLines(const std::string& text) {
    return ToQString(tarnwick::PlainLines(text));
}

} // namespace tarnwick::qt

#pragma once
// Text between the system's UTF-8 strings and Qt's, and the system's CR LF messages made into
// lines a Qt label shows.

#include <QString>
#include <string>

namespace tarnwick::qt {

inline QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

inline std::string ToStdString(const QString& text) {
    return text.toStdString();
}

// CR LF, and a lone CR, become LF.
QString PlainLines(const std::string& text);

} // namespace tarnwick::qt

#pragma once
// Names of the project's layers and groups as the map model gives them: QGIS may have named a
// layer after its data source, so a name is shown with the source's secrets masked, in every
// list, label and message alike.

#include "platform/SecretMask.h"

#include <QString>
#include <string>

namespace tarnwick::qgis {

inline std::string ShownName(const QString& name) {
    return MaskSecrets(name.toStdString());
}

} // namespace tarnwick::qgis

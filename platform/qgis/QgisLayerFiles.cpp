#include "platform/qgis/QgisLayerFiles.h"

#include <qgsmaplayer.h>
#include <qgsproviderregistry.h>

namespace tarnwick::qgis {

std::vector<std::string> LayerFileNames(const QgsProject& project) {
    std::vector<std::string> names;
    const auto layers = project.mapLayers();
    for (const QgsMapLayer* layer : layers) {
        // Each provider's own reading of its source: "|layername=", "?type=csv" and the like
        // are not part of the file's name.
        const QVariantMap parts =
            QgsProviderRegistry::instance()->decodeUri(layer->providerType(), layer->source());
        const QString path = parts.value(QStringLiteral("path")).toString();
        if (path.isEmpty()) {
            continue;
        }
        const QString prefix = parts.value(QStringLiteral("vsiPrefix")).toString();
        const QString inside = parts.value(QStringLiteral("vsiSuffix")).toString();
        names.push_back((prefix.isEmpty() ? path : prefix + path + inside).toStdString());
    }
    return names;
}

} // namespace tarnwick::qgis

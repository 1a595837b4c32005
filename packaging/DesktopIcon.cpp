// Writes the desktop host's icon: the command's picture, its background made transparent as the
// toolbar shows it, scaled without smoothing to the size a desktop menu asks for, as PNG.
// Usage: tarnwick2xl_desktop_icon OUTPUT.png SIZE

#include "command/CommandBitmap.h"
#include "hosts/desktop/CommandAction.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    // A build machine need not have a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size <= 0) {
        std::cerr << "usage: tarnwick2xl_desktop_icon OUTPUT.png SIZE\n";
        return 2;
    }
    const auto bytes = tarnwick::LoadBitmapResource(tarnwick::kCommandBitmapResource);
    const QPixmap picture = tarnwick::desktop::CommandIcon(bytes).pixmap(16, 16);
    if (picture.isNull()) {
        std::cerr << "tarnwick2xl_desktop_icon: the command's picture could not be read\n";
        return 1;
    }
    const QImage icon =
        picture.toImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "tarnwick2xl_desktop_icon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

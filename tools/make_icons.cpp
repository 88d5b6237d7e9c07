// Writes the program's icon for the desktop's icon theme, one PNG file per size, drawn from the
// art among the program's images: make_icons NAME OUTPUT_DIR writes
// OUTPUT_DIR/<n>x<n>/apps/NAME.png.

#include "controls/ProgramIcon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NAME OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const ProgramIcon::TArt art = ProgramIcon::ArtFromResources();
    for (const int size : ProgramIcon::Sizes) {
        const QImage icon = ProgramIcon::Draw(art, size);
        if (icon.isNull()) {
            std::fprintf(stderr, "%s: cannot draw the icon at %d pixels\n", argv[0], size);
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file =
            output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!output.mkpath(folder) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}

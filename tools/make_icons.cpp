// Writes the program's icon for the desktop's icon theme, one PNG file per size, drawn from
// the logo art: make_icons LOGO.xpm OUTPUT_DIR writes OUTPUT_DIR/<n>x<n>/apps/pultrion.png.

#include "controls/ProgramIcon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOGO.xpm OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]), "XPM");
    if (logo.isNull()) {
        std::fprintf(stderr, "%s: cannot read the logo art %s\n", argv[0], argv[1]);
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    for (const int size : ProgramIcon::Sizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = output.filePath(folder + QStringLiteral("/pultrion.png"));
        if (!output.mkpath(folder) || !ProgramIcon::Draw(logo, size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}

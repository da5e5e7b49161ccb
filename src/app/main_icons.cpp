// Writes the application icon as PNG files of the standard sizes into a hicolor theme
// folder: <folder>/<N>x<N>/apps/orvek-viewer.png. Run by the build.
#include "app/AppPictures.h"

#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: orvek-icons FOLDER\n", stderr);
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    for (const int size : orvek::ApplicationIconSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = theme.filePath(folder + QStringLiteral("/orvek-viewer.png"));
        if (!theme.mkpath(folder) || !orvek::ApplicationIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "orvek-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

// basemap <source folder> <output folder>: builds the national base-map
// sources the program ships (see BaseMapBuilder.h).
#include "tools/basemap/BaseMapBuilder.h"
#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixNumericLocale();
    if (argc != 3) {
        std::fprintf(stderr, "usage: basemap <source folder> <output folder>\n");
        return 2;
    }
    try {
        BaseMap::Build(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "basemap: %s\n", e.what());
        return 1;
    }
    return 0;
}

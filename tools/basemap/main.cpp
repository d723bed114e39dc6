// basemap <source folder> <output folder>: builds the national base-map
// sources the program ships (see BaseMapBuilder.h).
#include "tools/basemap/BaseMapBuilder.h"
#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixNumericLocale();
    static const char* const kUsage = "usage: basemap <source folder> <output folder>\n"
                                      "       basemap --help\n";
    // Asked for, the usage is the answer: standard output, status 0.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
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

// stationdb: builds the packed FM, TV and AM station databases and the FCC
// pattern files from the FCC's public station data.
#include "tools/stationdb/Builder.h"
#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixNumericLocale();
    std::vector<std::string> args(argv + 1, argv + argc);
    return stationdb::RunStationDb(args, std::cout, std::cerr);
}

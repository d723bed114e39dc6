// ulsdb: builds the ULS microwave source database of the STL frequency
// search from the FCC's public ULS record files.
#include "tools/ulsdb/UlsDb.h"
#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixNumericLocale();
    std::vector<std::string> args(argv + 1, argv + argc);
    return ulsdb::RunUlsDb(args, std::cout, std::cerr);
}

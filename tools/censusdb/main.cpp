// censusdb: builds the census index and population tiles the program reads
// from the Census Bureau's Centers of Population files and 2020 redistricting
// (P.L. 94-171) files.
#include "tools/censusdb/Builder.h"
#include "platform/tools/NumericLocale.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixNumericLocale();
    std::vector<std::string> args(argv + 1, argv + argc);
    return censusdb::RunCensusDb(args, std::cout, std::cerr);
}

// censusdb: builds the census index and population tiles the program reads
// from the Census Bureau's Centers of Population files.
#include "tools/censusdb/Builder.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return censusdb::RunCensusDb(args, std::cout, std::cerr);
}

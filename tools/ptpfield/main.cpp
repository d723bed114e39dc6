// ptpfield: field strength along a terrain profile (see FieldProgram.h).
#include "tools/ptpfield/FieldProgram.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return ptpfield::Run(args, std::cin, std::cout, std::cerr);
}

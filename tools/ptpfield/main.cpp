// ptpfield: field strength along a terrain profile (see FieldProgram.h).
#include "tools/ptpfield/FieldProgram.h"
#include "platform/tools/NumericLocale.h"

#include <iostream>

int main(int argc, char** argv)
{
    FixNumericLocale();
    std::vector<std::string> args(argv + 1, argv + argc);
    return ptpfield::Run(args, std::cin, std::cout, std::cerr);
}

// libFuzzer entry of the fuzz targets. The program runs the target its name
// gives (fuzz_<target>: the build makes one link of that name per target).
// Runs headless with private settings and data folders, like the test programs.
#include "libfuzzer/LibFuzzerEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string name = (*argc > 0 && (*argv)[0]) ? (*argv)[0] : "";
    name = name.substr(name.find_last_of('/') + 1);
    if (name.rfind("fuzz_", 0) == 0)
        name = name.substr(5);
    fuzz::LibFuzzerStart(argc, argv, name.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::LibFuzzerRead(data, size);
    return 0;
}

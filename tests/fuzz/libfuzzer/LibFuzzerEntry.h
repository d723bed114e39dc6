// The libFuzzer program's entry: its two entry points call these with the
// name of the target to run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes the headless application with private settings and data folders, as
// the test programs have them, and picks the target `name`; ends the process
// with status 2 when there is no such target.
void LibFuzzerStart(int* argc, char*** argv, const char* name);

// Runs the picked target's reader over one input.
void LibFuzzerRead(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz

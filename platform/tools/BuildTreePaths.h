#pragma once
// Paths of the build tree a program was built in, for the programs that run
// from it (the program and the tests find the tree's data and server there).
// Each text lies in a section of the program's own, ".orbalyx_build_tree",
// which the install fills with zeros (cmake/EmptyBuildTreePaths.cmake): an
// installed program holds no path of the machine it was built on, and its
// texts read empty, so it takes itself for no build tree's.
//
// A text is defined once, in a source that is compiled with its value:
//     ORBALYX_BUILD_TREE_TEXT(orbalyx_build_server, ORBALYX_BUILD_SERVER)
// and read through BuildTreeText(orbalyx_build_server). The array is
// writable and of external linkage, so the compiler reads it from the section
// at run time and never folds its compiled-in value into the code.
#include <string>

#define ORBALYX_BUILD_TREE_TEXT(name, text)                                                            \
    extern "C" {                                                                                        \
    __attribute__((used, section(".orbalyx_build_tree"))) char name[sizeof(text)] = text;               \
    }

// The text up to its first zero: empty in an installed program.
inline std::string BuildTreeText(const char* text) { return std::string(text); }

#pragma once
// Where the program finds the read-only files it ships (tables, grids): the
// override when one is set, else
//   1. the folder named by the environment variable ORBALYX_DATA_DIR, when set
//      and not empty (tests and unusual installs);
//   2. else <prefix>/share/orbalyx of an installed program, the prefix being
//      the folder above bin/ (<prefix>/bin/orbalyx) or above libexec/orbalyx/
//      (<prefix>/libexec/orbalyx/stationdb), whichever holds share/orbalyx;
//   3. else, for a program running from the build tree only, the source
//      tree's data/ folder compiled in as ORBALYX_DATA_DIR;
//   4. else <prefix>/share/orbalyx as in 2, though it is missing: a program
//      outside the build tree never reads the source tree it came from.
// Anything the program rewrites is copied to the per-user folder first; this
// folder is read-only as far as the program is concerned.

#include <filesystem>

std::filesystem::path ResourceFolder();
// Overrides the answer (tests, command line); an empty path removes the override.
void SetResourceFolderOverride(const std::filesystem::path& folder);

// True for a program that runs from the build tree it was built in (decided
// once, from where the running program lies); false for an installed one.
bool RunsFromBuildTree();

// The folder of the data files the build makes from shipped sources (the
// census tiles, the population grids): the build tree's data/ while the
// program runs from the build tree (the resource folder is then the source
// tree's data/, which holds only the sources), else the resource folder.
std::filesystem::path GeneratedDataFolder();

#pragma once
// The program's folders on Linux:
//  - the install/resource folder: the files the program ships (read-only is
//    normal); data/ of the source tree when run from a build tree;
//  - the per-user folder: $XDG_DATA_HOME/orbalyx (default
//    ~/.local/share/orbalyx), where everything the program rewrites lives;
//  - the temporary work folder: a fresh private folder made with mkdtemp under
//    $TMPDIR (default /tmp) on first use and removed with its contents at exit.
// Each can be overridden (tests, command line); an empty path removes the
// override.

#include <filesystem>

namespace AppFolders {

std::filesystem::path ResourceFolder();
// Created when missing.
std::filesystem::path UserFolder();
// Created on first use; throws std::runtime_error when it cannot be made.
std::filesystem::path TempWorkFolder();

void SetResourceFolderOverride(const std::filesystem::path& folder);
void SetUserFolderOverride(const std::filesystem::path& folder);
void SetTempWorkFolderOverride(const std::filesystem::path& folder);
void ResetOverrides();

// Removes the work folder this run made (never an overridden one); also done
// at process exit.
void RemoveTempWorkFolder();

}  // namespace AppFolders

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

#include "platform/tools/ResourcePath.h"

namespace AppFolders {

// The one resource-folder lookup is the platform's (platform/tools/ResourcePath.h).
using ::ResourceFolder;
using ::SetResourceFolderOverride;
// Created when missing.
std::filesystem::path UserFolder();
// Created on first use; throws std::runtime_error when it cannot be made.
std::filesystem::path TempWorkFolder();

void SetUserFolderOverride(const std::filesystem::path& folder);
void SetTempWorkFolderOverride(const std::filesystem::path& folder);
void ResetOverrides();

// Removes the work folders of earlier runs that were killed: folders named
// "orbalyx-XXXXXX" directly under $TMPDIR (default /tmp), owned by this user,
// whose recorded process no longer exists. A folder without a readable record,
// or whose process still runs, is left alone. Returns how many were removed.
int RemoveStaleTempWorkFolders();
// The file in each work folder that records the process that made it.
inline constexpr const char* kWorkFolderOwnerFile = "owner.pid";

// Removes the work folder this run made (never an overridden one); also done
// at process exit.
void RemoveTempWorkFolder();

}  // namespace AppFolders

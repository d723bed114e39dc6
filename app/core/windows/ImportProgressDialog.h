#pragma once
// The window of a long import's progress: a bar, a line saying what is being
// read, and Cancel. Application-modal while shown, so that nothing else is
// started in the middle of the import.

#include "app/core/ImportProgress.h"

#include <memory>

std::unique_ptr<ImportProgressWindow> MakeImportProgressDialog(const QString& title);

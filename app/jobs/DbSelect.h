// Choosing the packed station database of a service: the FM, TV and AM
// selection dialogs. Each lets the user pick the packed file (unless the
// caller names it), has it unpacked and checked, and hands back the work
// copy's path. The FM one then finds the antenna pattern (.pat) and pattern
// description (.fam) files beside it and records them in the contour settings.
//
// open_db true: choose (when db_name is empty), unpack and check; the result is
// the work copy, or "" when refused, cancelled or not valid ("Not a Valid
// Database" is shown, and the previous packed and work paths stay in use).
// open_db false: choose only; the result is the packed path, and no global of
// the service changes.
//
// A call is refused ("" at once, nothing shown) while the processing window is
// loaded, the program is busy, or the same dialog is already running.
#pragma once

#include <QString>

#include <functional>

QString GetFMDDialog(bool open_db, QString& db_name);
QString GetTVDDialog(bool open_db, QString& db_name);
QString GetAMDDialog(bool open_db, QString& db_name);

// The runner of the unpack tasks ("UnPackDatabase", "UnPackTVDatabase",
// "UnPackAMDatabase"). The processing window installs one that shows its
// progress while it calls RunUnpackTask; by default the task runs directly.
using UnpackRunner = std::function<void(const QString& task)>;
void SetUnpackRunner(UnpackRunner runner);

// Called after a database became current (the main window recomputes its
// toolbar and menu states); none by default.
void SetDatabaseChangedHook(std::function<void()> hook);

// Back to the start state (flags, hooks).
void ResetDbSelectForTests();

// Names the program keeps for files of its own, beside the user's files and in
// its temporary folder: a job's lock (".NAME.lock", and ".NAME.lock.PID.new"
// while one is made), the temporary of a file being written whole
// (".NAME.tmp~HOST~PID~XXXXXX", or ".NAME.tmpXXXXXX" of older releases), and
// the work folders ("orbalyx-XXXXXX", "job-XXXXXX"). A job kept under such a
// name would be taken for that file: read as a lock, written over or removed
// when its writer has ended. No job is saved or opened under one.
#pragma once

#include <QString>

namespace KeptNames {

// What the program keeps a file of this path's name for, in the user's words
// ("the lock of the job JOB.fmj"); "" when the name is free for the user's
// files.
QString UseOf(const QString& path);

// At Save As and at Open: a kept name is said, with what to do, and refused.
// True when the path may be used.
bool MaySaveJobAs(const QString& path);
bool MayOpenJob(const QString& path);

}  // namespace KeptNames

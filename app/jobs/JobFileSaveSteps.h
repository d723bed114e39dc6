// The steps the job file's save roads share (the full save, the quick save,
// the recovery copy, Save As, the close and the refresh; modJobFileSave.cpp).
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace modJobFile::detail {

// A save refused for a reason the user can act on (a group name that cannot
// be a file name); the text is shown under "Save Failed!".
class SaveRefused : public std::runtime_error {
public:
    explicit SaveRefused(const QString& why) : std::runtime_error(why.toStdString()), text(why) {}
    QString text;
};

// The polygon group files written beside the job database (or the ones there
// passed through); their list for the pack. A group that cannot be written
// throws SaveRefused naming it.
QString WritePolygonFiles(const QString& jobDbPath);
// The map labels and the user lines of the job at `basePath` (no extension).
void WriteLabelsAndLines(const QString& basePath);
// The words of a save that failed: the job file, the reason, what was kept.
QString SaveFailure(const QString& jobFile, const QString& reason, int systemError, bool saveAs = false);
// The reason an exception gives, in words; `systemError` its errno, if any.
QString ReasonOf(const std::exception& e, int& systemError);
// The recovery copy the job was opened from goes: the job file holds it now.
void ForgetRecoveryCopy();
// The save to the job's own file: asked first (ask), each outcome said (report).
bool SaveToOwnFile(bool ask, bool report);

}  // namespace modJobFile::detail

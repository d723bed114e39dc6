// Files made by writers that do not report a failed write: Qt's PDF printer
// closes its file without a word when the disk fills or a file size limit is
// met, leaving a cut file. The output is written under a temporary name
// (FileTools::TemporaryPath), judged whole by its own format, and only then
// renamed over the target; a cut output is removed and the reason found by a
// trial write beside it, in the system's words.
#pragma once

#include <QString>

namespace WrittenOutput {

// True when the PDF at path is whole: its last non-blank bytes are the
// "%%EOF" marker a PDF writer puts last (ISO 32000-1, 7.5.5).
bool PdfIsWhole(const QString& path);

// Why a write beside path fails now ("No space left on device", "File too
// large", "Permission denied"): a trial file of 64 KiB is written and flushed
// there, then removed. "" when the trial succeeds.
QString WriteTrialFailure(const QString& path);

// The output written under temp goes in place of target when `whole` holds,
// once synced to disk; otherwise, or when the sync or the rename fails, temp
// is removed and *why says why (the trial write's reason, else that the file
// came out cut, else the system's). True when in place.
bool PutInPlace(const QString& temp, const QString& target, bool whole, QString* why);

// A write beyond the process's file size limit (ulimit -f) ends the process
// by SIGXFSZ unless the signal is ignored; ignored, the write fails with
// "File too large" and is reported as a full disk is. The program calls this
// at start.
void WritesBeyondTheSizeLimitFail();

}  // namespace WrittenOutput

/*
 * Turns an expected failure into one text that goes to the log and then to the user. PlainText
 * rethrows the held exception to find its type, and an empty result tells TellPlainFailure to
 * leave the error to the caller.
 */
#include "app/core/modPlainFailure.h"

#include "app/core/modErrorTrap.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

PlainFailure::PlainFailure(const QString& reason, const QString& path)
    : std::runtime_error((reason + QStringLiteral(": ") + path).toStdString()), reason_(reason), path_(path)
{
}

namespace modPlainFailure {

namespace {

QString Compose(const QString& reason, const QString& path)
{
    return reason + QStringLiteral(".\n\nFile: ") + path;
}

}  // namespace

QString PlainText(const std::exception_ptr& err)
{
    if (!err)
        return {};
    try {
        std::rethrow_exception(err);
    } catch (const PlainFailure& e) {
        return Compose(e.reason(), e.path());
    } catch (const FileError& e) {
        // FileError's text is "<reason>: <path>".
        QString reason = QString::fromStdString(e.what());
        // With path a.lwc, "cannot be read: a.lwc" loses its last 7 characters, so the message
        // names the file once. A text without that ending is kept whole.
        const QString tail = QStringLiteral(": ") + e.path();
        if (reason.endsWith(tail))
            reason.chop(tail.size());
        return Compose(reason, e.path());
    } catch (...) {
        return {};
    }
}

bool TellPlainFailure(const std::exception_ptr& err, const std::string& location)
{
    const QString text = PlainText(err);
    if (text.isEmpty())
        return false;
    // Line breaks become blanks to keep the log entry on one line.
    modErrorTrap::WriteErrorLog(location + " " + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString());
    MsgBox(text, vbOKOnly + vbExclamation);
    return true;
}

}  // namespace modPlainFailure

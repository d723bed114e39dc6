/*
 * Puts the program's dialog questions to whichever service is installed and supplies two services
 * that need no window. A file question passes through Started, which lets the program's start
 * function adjust a copy of the options, and then reaches the service's Ask method; colour, font
 * and folder questions go to the service directly. CurrentDialogService picks the installed
 * service, else the default, else one that cancels everything. The scripted service records each
 * question before it takes the next queued result.
 */
#include "platform/ui/Dialogs.h"

#include <mutex>

// "Job files (*.a)|*.a;*.b|All files|*.*" becomes "Job files (*.a *.b);;All files (*.*)": a
// pattern already in the description is cut off and rebuilt from the pattern part, so the two
// cannot disagree.
QString QtFilterFromClassic(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes parts in pairs; a last description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts[i];
        // The classic description often repeats the pattern already.
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
        else
            desc = desc.left(desc.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + patterns.simplified() +
                   QLatin1Char(')');
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

// Without windows: every dialog is cancelled.
class NoWindowDialogService final : public DialogService {
public:
    std::optional<QString> AskOpenFileName(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<QStringList> AskOpenFileNames(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<QString> AskSaveFileName(const FileDialogOptions&) override { return std::nullopt; }
    std::optional<QColor> GetColor(const QString&, const QColor&, QWidget*) override { return std::nullopt; }
    std::optional<QFont> GetFont(const QString&, const QFont&, QWidget*) override { return std::nullopt; }
    std::optional<QString> GetFolder(const QString&, const QString&, QWidget*) override { return std::nullopt; }
};

// Guards the three pointers and functions below; it is not held while a dialog is asked.
std::mutex g_mutex;
std::shared_ptr<DialogService> g_service;
std::shared_ptr<DialogService> g_default;
FileQuestionStart g_start;

FileDialogOptions Started(const FileDialogOptions& options, bool save)
{
    // The caller's options stay unchanged, but the copied chosenFilter still points to the
    // caller's variable, so the answer arrives there.
    FileDialogOptions o = options;
    FileQuestionStart start;
    {
        std::lock_guard lock(g_mutex);
        start = g_start;
    }
    // Called after the lock is released, so the function may use the service functions here, which
    // take the same mutex.
    if (start)
        start(o, save);
    return o;
}

}  // namespace

void SetFileQuestionStart(FileQuestionStart start)
{
    std::lock_guard lock(g_mutex);
    g_start = std::move(start);
}

std::optional<QString> DialogService::GetOpenFileName(const FileDialogOptions& options)
{
    return AskOpenFileName(Started(options, false));
}

std::optional<QStringList> DialogService::GetOpenFileNames(const FileDialogOptions& options)
{
    return AskOpenFileNames(Started(options, false));
}

std::optional<QString> DialogService::GetSaveFileName(const FileDialogOptions& options)
{
    return AskSaveFileName(Started(options, true));
}

// Uses up one queued result even when its type does not fit. With a text and then a colour queued,
// a colour question is cancelled and counted, and the next colour question gets the colour. A
// queued cancel is not counted.
const ScriptedDialogService::Result* ScriptedDialogService::Next(Result::Type type)
{
    if (results_.empty()) {
        ++unscripted_;
        return nullptr;
    }
    // Moved out before pop_front destroys the element. The pointer returned refers to current_,
    // which the next call overwrites, so callers copy the value at once.
    current_ = std::move(results_.front());
    results_.pop_front();
    if (current_.type == Result::Type::Cancel)
        return nullptr;
    if (current_.type != type) {
        ++unscripted_;
        return nullptr;
    }
    return &current_;
}

std::optional<QString> ScriptedDialogService::AskOpenFileName(const FileDialogOptions& o)
{
    // Recorded before the answer is known, so cancelled questions are listed too, with the options
    // as Started left them.
    asked_.push_back({Kind::OpenFile, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::Text)) {
        if (o.chosenFilter)
            *o.chosenFilter = o.filterIndex;  // the scripted user keeps the filter proposed
        return r->text;
    }
    return std::nullopt;
}

std::optional<QStringList> ScriptedDialogService::AskOpenFileNames(const FileDialogOptions& o)
{
    asked_.push_back({Kind::OpenFiles, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::List))
        return r->list;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogService::AskSaveFileName(const FileDialogOptions& o)
{
    asked_.push_back({Kind::SaveFile, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::Text)) {
        if (o.chosenFilter)
            *o.chosenFilter = o.filterIndex;
        return r->text;
    }
    return std::nullopt;
}

std::optional<QColor> ScriptedDialogService::GetColor(const QString& title, const QColor& initial, QWidget*)
{
    asked_.push_back({Kind::Color, title, initial.name(), QString(), QString()});
    if (const Result* r = Next(Result::Type::Color))
        return r->color;
    return std::nullopt;
}

std::optional<QFont> ScriptedDialogService::GetFont(const QString& title, const QFont& initial, QWidget*)
{
    asked_.push_back({Kind::Font, title, initial.family(), QString(), QString()});
    if (const Result* r = Next(Result::Type::Font))
        return r->font;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogService::GetFolder(const QString& title, const QString& initialFolder, QWidget*)
{
    asked_.push_back({Kind::Folder, title, initialFolder, QString(), QString()});
    // Folders share the Text type with single file names, so only the order in the queue tells
    // them apart.
    if (const Result* r = Next(Result::Type::Text))
        return r->text;
    return std::nullopt;
}

// The choice is stored in g_service, so later calls return the same object. The reference does not
// own the service; it must not be used once the last owner has let go.
DialogService& CurrentDialogService()
{
    std::lock_guard lock(g_mutex);
    if (!g_service)
        g_service = g_default ? g_default : std::make_shared<NoWindowDialogService>();
    return *g_service;
}

std::shared_ptr<DialogService> SetDialogService(std::shared_ptr<DialogService> service)
{
    std::lock_guard lock(g_mutex);
    // May be null when no service was installed or used yet. Handing that back later clears
    // g_service, and the next CurrentDialogService call chooses again.
    auto previous = std::move(g_service);
    g_service = std::move(service);
    return previous;
}

void SetDefaultDialogService(std::shared_ptr<DialogService> service)
{
    std::lock_guard lock(g_mutex);
    g_default = std::move(service);
}

#include "platform/ui/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include <mutex>

QString QtFilterFromClassic(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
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

QString SelectedFilter(const FileDialogOptions& o)
{
    const QStringList filters = QtFilterFromClassic(o.filter).split(QStringLiteral(";;"));
    const int i = o.filterIndex - 1;
    return (i >= 0 && i < filters.size()) ? filters[i] : QString();
}

QString StartPath(const FileDialogOptions& o)
{
    if (o.fileName.isEmpty())
        return o.initialFolder;
    if (o.initialFolder.isEmpty())
        return o.fileName;
    return o.initialFolder + QLatin1Char('/') + o.fileName;
}

std::mutex g_mutex;
std::shared_ptr<DialogService> g_service;

}  // namespace

std::optional<QString> QtDialogService::GetOpenFileName(const FileDialogOptions& o)
{
    QString selected = SelectedFilter(o);
    const QString name =
        QFileDialog::getOpenFileName(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter), &selected);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QStringList> QtDialogService::GetOpenFileNames(const FileDialogOptions& o)
{
    QString selected = SelectedFilter(o);
    const QStringList names =
        QFileDialog::getOpenFileNames(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter), &selected);
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QString> QtDialogService::GetSaveFileName(const FileDialogOptions& o)
{
    QFileDialog dialog(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!o.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(o.defaultSuffix);
    if (!o.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (const QString sel = SelectedFilter(o); !sel.isEmpty())
        dialog.selectNameFilter(sel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QColor> QtDialogService::GetColor(const QString& title, const QColor& initial, QWidget* parent)
{
    const QColor c = QColorDialog::getColor(initial, parent, title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtDialogService::GetFont(const QString& title, const QFont& initial, QWidget* parent)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, title);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QString> QtDialogService::GetFolder(const QString& title, const QString& initialFolder, QWidget* parent)
{
    const QString dir = QFileDialog::getExistingDirectory(parent, title, initialFolder);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

const ScriptedDialogService::Result* ScriptedDialogService::Next(Result::Type type)
{
    if (results_.empty()) {
        ++unscripted_;
        return nullptr;
    }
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

std::optional<QString> ScriptedDialogService::GetOpenFileName(const FileDialogOptions& o)
{
    asked_.push_back({Kind::OpenFile, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::Text))
        return r->text;
    return std::nullopt;
}

std::optional<QStringList> ScriptedDialogService::GetOpenFileNames(const FileDialogOptions& o)
{
    asked_.push_back({Kind::OpenFiles, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::List))
        return r->list;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogService::GetSaveFileName(const FileDialogOptions& o)
{
    asked_.push_back({Kind::SaveFile, o.title, o.initialFolder, o.filter, o.fileName});
    if (const Result* r = Next(Result::Type::Text))
        return r->text;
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
    if (const Result* r = Next(Result::Type::Text))
        return r->text;
    return std::nullopt;
}

DialogService& CurrentDialogService()
{
    std::lock_guard lock(g_mutex);
    if (!g_service)
        g_service = std::make_shared<QtDialogService>();
    return *g_service;
}

std::shared_ptr<DialogService> SetDialogService(std::shared_ptr<DialogService> service)
{
    std::lock_guard lock(g_mutex);
    auto previous = std::move(g_service);
    g_service = std::move(service);
    return previous;
}

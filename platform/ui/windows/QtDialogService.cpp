#include "platform/ui/windows/QtDialogService.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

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

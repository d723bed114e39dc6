/*
 * Asks the user for files, folders, colours and fonts through Qt's modal dialogs, and turns a
 * cancelled one into an empty optional. The helpers above the methods translate the caller's
 * options: a filter number counted from 1 into filter text and back, and a folder and name into a
 * start path. A QuestionOwnersHold is alive while each dialog runs, so it must be made before the
 * dialog opens.
 */
#include "platform/ui/windows/QtDialogService.h"

#include "platform/ui/windows/QuestionOwners.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPointer>

namespace {

QString SelectedFilter(const FileDialogOptions& o)
{
    const QStringList filters = QtFilterFromClassic(o.filter).split(QStringLiteral(";;"));
    // Callers count filters from 1: index 2 picks filters[1]. Zero or a number past the end gives
    // an empty string, which leaves the choice to the dialog.
    const int i = o.filterIndex - 1;
    return (i >= 0 && i < filters.size()) ? filters[i] : QString();
}

// A question given no start folder starts in the working folder, as the
// classic common dialog did: left empty, the toolkit's dialog would open in
// whatever folder another question last visited (the program's data folder,
// say), where the user's files do not belong.
QString StartPath(const FileDialogOptions& o)
{
    const QString folder = o.initialFolder.isEmpty() ? QDir::currentPath() : o.initialFolder;
    if (o.fileName.isEmpty())
        return folder;
    // An absolute name wins over the folder: with folder "/data", "a.shp" becomes "/data/a.shp",
    // while "/tmp/a.shp" stays as it is.
    if (QDir::isAbsolutePath(o.fileName))
        return o.fileName;
    return folder + QLatin1Char('/') + o.fileName;
}

void NoteChosenFilter(const FileDialogOptions& o, const QString& selected)
{
    if (!o.chosenFilter)
        return;
    // Splits the same converted text as SelectedFilter, so positions agree: the second filter is
    // found at 1 and reported as 2. Text not in the list reports the caller's own index back.
    const int i = QtFilterFromClassic(o.filter).split(QStringLiteral(";;")).indexOf(selected);
    *o.chosenFilter = i >= 0 ? i + 1 : o.filterIndex;
}

}  // namespace

std::optional<QString> QtDialogService::AskOpenFileName(const FileDialogOptions& o)
{
    QString selected = SelectedFilter(o);
    const QuestionOwnersHold hold(o.parent, nullptr);
    const QString name =
        QFileDialog::getOpenFileName(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter), &selected);
    if (name.isEmpty())
        return std::nullopt;
    // Reached only after a choice, so a cancelled dialog leaves the caller's chosenFilter
    // unchanged.
    NoteChosenFilter(o, selected);
    return name;
}

std::optional<QStringList> QtDialogService::AskOpenFileNames(const FileDialogOptions& o)
{
    QString selected = SelectedFilter(o);
    const QuestionOwnersHold hold(o.parent, nullptr);
    const QStringList names =
        QFileDialog::getOpenFileNames(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter), &selected);
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

std::optional<QString> QtDialogService::AskSaveFileName(const FileDialogOptions& o)
{
    // On the heap and watched, as the message box is.
    QPointer<QFileDialog> dialog = new QFileDialog(o.parent, o.title, StartPath(o), QtFilterFromClassic(o.filter));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!o.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(o.defaultSuffix);
    if (!o.confirmOverwrite)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (const QString sel = SelectedFilter(o); !sel.isEmpty())
        dialog->selectNameFilter(sel);
    int result = QDialog::Rejected;
    {
        // The inner block ends the hold as soon as exec returns, before the dialog is read and
        // deleted.
        const QuestionOwnersHold hold(o.parent, dialog);
        result = dialog->exec();
    }
    std::optional<QString> chosen;
    // exec runs its own event loop, in which the parent may be destroyed and take the dialog with
    // it. The pointer is then null, the answer stays empty, and the delete below does nothing.
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        chosen = dialog->selectedFiles().front();
        NoteChosenFilter(o, dialog->selectedNameFilter());
    }
    delete dialog.data();
    return chosen;
}

std::optional<QColor> QtDialogService::GetColor(const QString& title, const QColor& initial, QWidget* parent)
{
    const QuestionOwnersHold hold(parent, nullptr);
    const QColor c = QColorDialog::getColor(initial, parent, title);
    // A cancelled colour dialog returns an invalid colour.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtDialogService::GetFont(const QString& title, const QFont& initial, QWidget* parent)
{
    // A QFont has no invalid value to signal a cancel, so the answer comes through this flag.
    bool ok = false;
    const QuestionOwnersHold hold(parent, nullptr);
    const QFont f = QFontDialog::getFont(&ok, initial, parent, title);
    if (!ok)
        return std::nullopt;
    return f;
}

std::optional<QString> QtDialogService::GetFolder(const QString& title, const QString& initialFolder, QWidget* parent)
{
    const QuestionOwnersHold hold(parent, nullptr);
    const QString dir = QFileDialog::getExistingDirectory(parent, title, initialFolder);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

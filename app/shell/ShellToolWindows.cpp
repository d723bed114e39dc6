#include "app/shell/ShellToolWindows.h"

#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/modMapState.h"
#include "app/options/frmFolders.h"
#include "app/options/frmUnitConvert.h"
#include "app/terrain/windows/frmTRough.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FolderTable.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace shelltools {

QString KeepPrintSetup(const QPrinter& printer)
{
    auto& state = modPrintState::Print();
    // The Print dialog names the PDF writer "PDF File" among the printers.
    const QString name =
        printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty() ? QStringLiteral("PDF File")
                                                                                          : printer.printerName();
    state.currentPrinter = name;
    state.gPrintLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return QStringLiteral("Kept for printing: %1, %2.\nNothing was printed; File > Print... prints on it.")
        .arg(name, state.gPrintLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
}

namespace {

bool ToClipboard(const QImage& image)
{
    if (image.isNull())
        return false;
    QClipboard* c = QApplication::clipboard();
    c->clear();
    c->setImage(image);
    return true;
}

template <class W>
W* KeepOne(QPointer<W>& slot, const std::function<W*()>& make)
{
    if (!slot)
        slot = make();
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot.data();
}

// "Help": the documents listed on the left, the one chosen rendered on the
// right (Markdown, with its pictures and links to the others).
class frmHelp : public QWidget {
public:
    explicit frmHelp(const QString& folder, QWidget* parent) : QWidget(parent, Qt::Window)
    {
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QStringLiteral("Orbalyx Help"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(960, 700);
        auto* row = new QHBoxLayout(this);
        list = new QListWidget(this);
        list->setMaximumWidth(240);
        view = new QTextBrowser(this);
        view->setObjectName(QStringLiteral("txtHelp"));
        view->setOpenExternalLinks(true);
        view->setSearchPaths({folder});
        row->addWidget(list);
        row->addWidget(view, 1);
        QStringList docs{QStringLiteral("README.md")};
        for (const QString& f : QDir(folder + QStringLiteral("/doc")).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
            docs << QStringLiteral("doc/") + f;
        for (const QString& d : docs) {
            auto* item = new QListWidgetItem(d, list);
            item->setData(Qt::UserRole, QDir(folder).filePath(d));
        }
        connect(list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (item)
                view->setSource(QUrl::fromLocalFile(item->data(Qt::UserRole).toString()), QTextDocument::MarkdownResource);
        });
        list->setCurrentRow(0);
    }
    QListWidget* list = nullptr;
    QTextBrowser* view = nullptr;
};

}  // namespace

bool CopyJobMapToClipboard()
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    return map && map->Map1 && ToClipboard(map->Map1->image);
}

bool CopyCloseUpToClipboard()
{
    frmDispZoom* zoom = frmDispZoom::Instance();
    return zoom && ToClipboard(zoom->ShownImage());
}

void ShowFolders(bool cacheOnly)
{
    frmFolders dlg(cacheOnly, modUtilForm::MainWindow());
    dlg.ShowModal();
    if (dlg.result() == QDialog::Accepted) {
        LoadFolders();
        // The terrain readers open again on the folders as they now are.
        modPropagation::ResetTerrainReaders();
    }
}

void ShowItmOptions()
{
    frmItmOptions dlg(modUtilForm::MainWindow());
    dlg.ShowModal();
}

void ShowUnitConverter()
{
    static QPointer<frmUnitConvert> w;
    KeepOne<frmUnitConvert>(w, [] { return new frmUnitConvert(modUtilForm::MainWindow()); });
}

void ShowTerrainRoughness(int far_km)
{
    auto* w = new frmTRough(modUtilForm::MainWindow());
    w->SetDistance(far_km);
    if (frmDispJobMap::Instance() && MapState().gMapLoaded)
        w->SetSite(MapState().joblat, MapState().joblon);
    w->show();
}

QString DocumentationFolder()
{
    const QString data = FolderTable::DataFolder();
    // Installed beside the data; in a source tree, the Help beside the data/
    // it is run on (the developers' README is not the user's Help).
    for (const QString& candidate :
         {QDir(data).filePath(QStringLiteral("doc")), QDir(data).filePath(QStringLiteral("../doc/help"))}) {
        if (QFileInfo::exists(QDir(candidate).filePath(QStringLiteral("README.md"))))
            return QDir(candidate).canonicalPath();
    }
    return QString();
}

void ShowHelpContents()
{
    const QString folder = DocumentationFolder();
    if (folder.isEmpty()) {
        MsgBox(QStringLiteral("The user documentation (README.md) is not installed beside the program's data folder %1.")
                   .arg(FolderTable::DataFolder()),
               vbOKOnly + vbExclamation, QStringLiteral("Help"));
        return;
    }
    static QPointer<frmHelp> w;
    KeepOne<frmHelp>(w, [folder] {
        // Clear of the main window's menus, and back where it was left.
        auto* h = new frmHelp(folder, modUtilForm::MainWindow());
        modUtilForm::RememberPlace(h, "frmHelp", true);
        return h;
    });
}

}  // namespace shelltools

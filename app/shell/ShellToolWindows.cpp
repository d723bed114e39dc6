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
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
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

// The Help's page: Markdown with its pictures, each picture drawn no wider
// than the pane (its proportions kept), again whenever the pane's width
// changes.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    void FitPictures()
    {
        QTextDocument* doc = document();
        // Gathered first: setting a format while the blocks are walked would
        // split the fragments under the walk.
        struct Picture {
            int position = 0;
            int length = 0;
            QTextImageFormat format;
        };
        std::vector<Picture> pictures;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // Laid out at the pane's width: where the block starts (a list
            // item's indent) is known.
            (void)doc->documentLayout()->blockBoundingRect(b);
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.charFormat().isImageFormat())
                    continue;
                // The room from where the picture starts to the pane's right margin.
                const int at = f.position() - b.position();
                const QTextLine line = b.layout()->lineForTextPosition(at);
                const qreal left = b.layout()->position().x() + (line.isValid() ? line.cursorToX(at) : 0.0);
                const qreal room = std::max<qreal>(40.0, viewport()->width() - doc->documentMargin() - left - 1);
                QTextImageFormat image = f.charFormat().toImageFormat();
                const QImage natural = PictureOf(image.name());
                if (natural.isNull() || natural.width() <= 0)
                    continue;
                const qreal width = std::min<qreal>(natural.width(), room);
                if (image.width() == width)
                    continue;
                image.setWidth(width);
                image.setHeight(natural.height() * width / natural.width());
                pictures.push_back({f.position(), f.length(), image});
            }
        }
        for (const Picture& p : pictures) {
            QTextCursor c(doc);
            c.setPosition(p.position);
            c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
            c.setCharFormat(p.format);
        }
    }

    // The picture under a point of the pane (viewport coordinates), by its name; empty elsewhere.
    QString PictureAt(const QPoint& point)
    {
        QTextDocument* doc = document();
        const QPointF p = point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const int at = doc->documentLayout()->hitTest(p, Qt::ExactHit);
        if (at < 0)
            return QString();
        // The point is on the character after the position or the one before
        // it (the nearer edge of the one it is on): the picture is the one
        // whose drawn rectangle holds it.
        for (const int pos : {at, at - 1}) {
            if (pos < 0)
                continue;
            const QTextBlock b = doc->findBlock(pos);
            if (!b.isValid() || pos >= b.position() + b.length() - 1)
                continue;
            QTextCursor c(doc);
            c.setPosition(pos);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QTextCharFormat f = c.charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat image = f.toImageFormat();
            const QTextLine line = b.layout()->lineForTextPosition(pos - b.position());
            if (!line.isValid())
                continue;
            const QPointF origin = b.layout()->position();
            const QRectF drawn(origin.x() + line.cursorToX(pos - b.position()), origin.y() + line.y(), image.width(),
                               line.height());
            if (drawn.contains(p))
                return image.name();
        }
        return QString();
    }

    // A picture at its own size, in a window of its own (scrolled where the
    // screen is smaller), so that its text can be read.
    QWidget* ShowPictureWhole(const QString& name)
    {
        const QImage image = PictureOf(name);
        if (image.isNull())
            return nullptr;
        auto* w = new QScrollArea(window());
        w->setWindowFlag(Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(QStringLiteral("frmHelpPicture"));
        w->setWindowTitle(QStringLiteral("Orbalyx Help - %1").arg(QFileInfo(name).fileName()));
        auto* label = new QLabel(w);
        label->setPixmap(QPixmap::fromImage(image));
        w->setWidget(label);
        const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        w->resize(std::min(image.width() + 4, screen.width() - 40), std::min(image.height() + 4, screen.height() - 80));
        w->show();
        return w;
    }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override
    {
        QTextBrowser::doSetSource(name, type);
        FitPictures();
    }
    // A click on a picture drawn smaller than it is opens it whole.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QTextBrowser::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        const QString picture = PictureAt(e->position().toPoint());
        if (!picture.isEmpty())
            ShowPictureWhole(picture);
    }
    // Over a picture the pointer is a hand, as over a link; off it the browser
    // puts back its own pointer, as it does off a link.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        QTextBrowser::mouseMoveEvent(e);
        if (!PictureAt(e->position().toPoint()).isEmpty())
            viewport()->setCursor(Qt::PointingHandCursor);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QTextBrowser::resizeEvent(e);
        FitPictures();
    }

private:
    // The picture at its own size, as the page names it.
    QImage PictureOf(const QString& name)
    {
        const QUrl url(name);
        QVariant v = document()->resource(QTextDocument::ImageResource, url);
        if (!v.isValid())
            v = loadResource(QTextDocument::ImageResource, url);
        if (v.canConvert<QImage>())
            return v.value<QImage>();
        if (v.canConvert<QPixmap>())
            return v.value<QPixmap>().toImage();
        QImage image;
        image.loadFromData(v.toByteArray());
        return image;
    }
};

// The title a Markdown document gives itself (its first "# " heading), or its
// file name where it has none.
QString DocumentTitle(const QString& file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(QLatin1String("# ")))
                return line.mid(2).trimmed();
        }
    }
    return QFileInfo(file).fileName();
}

// The sections of a Markdown document (its "## " headings), in order.
QStringList DocumentSections(const QString& file)
{
    QStringList sections;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool fenced = false;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.startsWith(QLatin1String("```")))
                fenced = !fenced;
            else if (!fenced && line.startsWith(QLatin1String("## ")))
                sections << line.mid(3).trimmed();
        }
    }
    return sections;
}

// "Help": the Help's documents listed on the left by their titles, each with
// its sections, the one chosen shown on the right (Markdown, with its
// pictures and links) from the top of the section chosen.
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
        view = new HelpBrowser(this);
        view->setObjectName(QStringLiteral("txtHelp"));
        view->setOpenExternalLinks(true);
        view->setSearchPaths({folder});
        row->addWidget(list);
        row->addWidget(view, 1);
        // The Help folder's own documents (the installed doc/ folder holds the
        // Help and its pictures, nothing below it), the Help itself first,
        // each followed by its sections.
        QStringList files = QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
        if (files.removeAll(QStringLiteral("README.md")) > 0)
            files.prepend(QStringLiteral("README.md"));
        for (const QString& f : files) {
            const QString file = QDir(folder).filePath(f);
            auto* item = new QListWidgetItem(DocumentTitle(file), list);
            item->setData(Qt::UserRole, file);
            for (const QString& section : DocumentSections(file)) {
                auto* entry = new QListWidgetItem(QStringLiteral("    ") + section, list);
                entry->setData(Qt::UserRole, file);
                entry->setData(Qt::UserRole + 1, section);
            }
        }
        connect(list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (!item)
                return;
            const QUrl file = QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
            if (view->source() != file)
                view->setSource(file, QTextDocument::MarkdownResource);
            ShowSection(item->data(Qt::UserRole + 1).toString());
        });
        list->setCurrentRow(0);
    }
    // Scrolls the page to the top of its section headed `section` (the page's
    // top for none).
    void ShowSection(const QString& section)
    {
        int top = 0;
        if (!section.isEmpty()) {
            QTextDocument* doc = view->document();
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                if (b.blockFormat().headingLevel() == 2 && b.text().trimmed() == section) {
                    top = static_cast<int>(doc->documentLayout()->blockBoundingRect(b).top());
                    break;
                }
            }
        }
        view->verticalScrollBar()->setValue(top);
    }
    QListWidget* list = nullptr;
    HelpBrowser* view = nullptr;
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
        w->SetSite(MapState().Centre());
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

// The Help's "Printing the map and making a PDF" as a user follows it, word
// for word: every menu road it gives is an item of the menu bar, every
// caption it quotes is on the window the road leads to, and its steps, taken
// as written with a job open, make the PDFs it promises in the job's folder,
// titled by the job.
#include "app/shell/ShellToolWindows.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace integration {
namespace {

class HelpPrinting : public ProgramFixture {};

QString ItemText(const QAction* a)
{
    QString t = a->text();
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t.trimmed();
}

// The item a road of the menu bar ("File > Print...") leads to, or null.
QAction* MenuBarItem(frmMain& w, const QString& road)
{
    const QStringList steps = road.split(QStringLiteral(" > "));
    QList<QAction*> actions = w.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& step : steps) {
        found = nullptr;
        for (QAction* a : actions)
            if (a->isVisible() && ItemText(a) == step)
                found = a;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

// A section of the Help, from its heading to the next of its level.
QString PrintingHelpSection(const QString& heading)
{
    QFile f(shelltools::DocumentationFolder() + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(heading);
    if (from < 0)
        return QString();
    const qsizetype to = text.indexOf(QLatin1String("\n## "), from + 1);
    return text.mid(from, to < 0 ? -1 : to - from);
}

// Every caption a user reads on `window`: its title, its frames' titles, its
// buttons, tabs and labels, and the entries of its lists.
QStringList PrintCaptionsOn(const QWidget* window)
{
    const auto plain = [](QString t) { return t.remove(QLatin1Char('&')).trimmed(); };
    QStringList out{window->windowTitle()};
    for (const QGroupBox* g : window->findChildren<QGroupBox*>())
        out << plain(g->title());
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        out << plain(b->text());
    for (const QLabel* l : window->findChildren<QLabel*>())
        out << plain(l->text());
    for (const QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            out << plain(t->tabText(i));
    for (const QComboBox* c : window->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
    return out;
}

template <class T>
T* CaptionedOnPrint(QWidget* window, const QString& caption)
{
    for (T* b : window->findChildren<T*>())
        if (QString(b->text()).remove(QLatin1Char('&')).trimmed() == caption)
            return b;
    return nullptr;
}

// The one text box in the frame titled `title`.
QLineEdit* PrintBoxIn(QWidget* window, const QString& title)
{
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->title() == title)
            if (const auto boxes = g->findChildren<QLineEdit*>(); boxes.size() == 1)
                return boxes.front();
    return nullptr;
}

// The steps of "Printing the map and making a PDF" with the FM job
// Littleton open: File > Print... opens "Print"; "PDF File" under "Printer",
// "Job Map" on the "Info" tab of "Print What:", "Current Scale",
// "Landscape", 2 "Copies" and a "Description"; "Print". "Print to PDF File"
// starts in the job's folder with the job's name, and the PDF and its second
// copy `<name>_2.pdf` are written there, each titled by the job's name.
TEST_F(HelpPrinting, TheHelpsPrintingStepsMakeTheJobsPdfInItsFolder)
{
    const QString section = PrintingHelpSection(QStringLiteral("## Printing the map and making a PDF"));
    ASSERT_FALSE(section.isEmpty()) << "the Help has no section on printing";
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    // The FM job below, in a program that may have started in another mode.
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, ModeFM));
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, {QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"),
                                               QStringLiteral("W071:46:12.0"), 240}));
    const QFileInfo job(Globals().gJobFilePath);
    ASSERT_TRUE(job.exists());
    // Every road of the menu bar the section gives is there to take.
    static const QRegularExpression road(QStringLiteral("\\b((?:File|Edit|View|Tools|Manage|Options|Help)(?: > [A-Z][^,.\"\\n]*\\.\\.\\.)+)"));
    QStringList roads;
    for (auto m = road.globalMatch(section); m.hasNext();)
        roads << m.next().captured(1);
    ASSERT_TRUE(roads.contains(QStringLiteral("File > Print..."))) << section.toStdString();
    for (const QString& r : roads)
        EXPECT_NE(MenuBarItem(*w, r), nullptr) << "the Help's " << r.toStdString() << " is not in the menu bar";
    // The captions it quotes, in the order given.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList captions;
    for (auto m = quoted.globalMatch(section); m.hasNext();)
        captions << m.next().captured(1);
    for (const char* step : {"Print", "Printer", "PDF File", "Print What:", "Info", "Job Map", "Current Scale", "Landscape",
                             "Copies", "Description", "Print to PDF File"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(step))) << "the Help no longer names \"" << step << "\"";

    const QString pdf = job.dir().filePath(job.completeBaseName() + QStringLiteral(".pdf"));
    dialogs->Queue(pdf);
    const std::size_t askedBefore = dialogs->asked().size();
    QStringList onTheWindow;
    QString failed;
    bool walked = false;
    QTimer walk;
    walk.setInterval(20);
    QObject::connect(&walk, &QTimer::timeout, [&] {
        QWidget* print = QApplication::activeModalWidget();
        if (walked || !print || print->windowTitle() != QLatin1String("Print"))
            return;
        walked = true;
        onTheWindow = PrintCaptionsOn(print);
        // Step 1: "PDF File" under "Printer".
        auto* printer = [&]() -> QComboBox* {
            for (QGroupBox* g : print->findChildren<QGroupBox*>())
                if (g->title() == QLatin1String("Printer"))
                    if (auto* c = g->findChild<QComboBox*>())
                        return c;
            return nullptr;
        }();
        if (!printer || printer->findText(QStringLiteral("PDF File")) < 0) {
            failed = QStringLiteral("no \"PDF File\" under \"Printer\"");
            qobject_cast<QDialog*>(print)->reject();
            return;
        }
        printer->setCurrentIndex(printer->findText(QStringLiteral("PDF File")));
        // Step 2: on the "Info" tab, "Job Map".
        for (QTabWidget* t : print->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (QString(t->tabText(i)).remove(QLatin1Char('&')) == QLatin1String("Info"))
                    t->setCurrentIndex(i);
        QAbstractButton* map = CaptionedOnPrint<QAbstractButton>(print, QStringLiteral("Job Map"));
        if (!map || !map->isEnabled() || !map->isVisible()) {
            failed = QStringLiteral("\"Job Map\" is not offered on the \"Info\" tab");
            qobject_cast<QDialog*>(print)->reject();
            return;
        }
        map->click();
        // Step 3: the scale the map shows, landscape, two copies, a description.
        QAbstractButton* scale = CaptionedOnPrint<QAbstractButton>(print, QStringLiteral("Current Scale"));
        QAbstractButton* landscape = CaptionedOnPrint<QAbstractButton>(print, QStringLiteral("Landscape"));
        QLineEdit* copies = PrintBoxIn(print, QStringLiteral("Copies"));
        QLineEdit* description = PrintBoxIn(print, QStringLiteral("Description"));
        if (!scale || !scale->isEnabled() || !landscape || !copies || !description) {
            failed = QStringLiteral("step 3's controls are not all there to use");
            qobject_cast<QDialog*>(print)->reject();
            return;
        }
        scale->click();
        landscape->click();
        copies->setText(QStringLiteral("2"));
        description->setText(QStringLiteral("Site study, Littleton"));
        // Step 4.
        QAbstractButton* go = CaptionedOnPrint<QAbstractButton>(print, QStringLiteral("Print"));
        if (!go || !go->isEnabled()) {
            failed = QStringLiteral("\"Print\" cannot be pressed");
            qobject_cast<QDialog*>(print)->reject();
            return;
        }
        go->click();
    });
    walk.start();
    MenuBarItem(*w, QStringLiteral("File > Print..."))->trigger();
    walk.stop();
    ASSERT_TRUE(walked) << "File > Print... opened no window titled \"Print\"";
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    for (const QString& c : captions) {
        if (c != QLatin1String("Print to PDF File")) {
            EXPECT_TRUE(onTheWindow.contains(c)) << "the Help's \"" << c.toStdString() << "\" is not on the Print window";
        }
    }
    ASSERT_EQ(dialogs->asked().size(), askedBefore + 1) << "not one file asked for: " << Asked().join(" | ").toStdString();
    const auto& asked = dialogs->asked().back();
    EXPECT_EQ(asked.title.toStdString(), "Print to PDF File");
    EXPECT_EQ(QDir(asked.initial).canonicalPath().toStdString(), job.dir().canonicalPath().toStdString());
    EXPECT_EQ(asked.fileName.toStdString(), (job.completeBaseName() + QStringLiteral(".pdf")).toStdString());
    // Qt writes the Info dictionary's /Title as UTF-16BE text.
    QByteArray title("\xFE\xFF");
    for (QChar c : job.completeBaseName())
        title += QByteArray(1, '\0') + QByteArray(1, static_cast<char>(c.unicode()));
    for (const QString& written : {pdf, job.dir().filePath(job.completeBaseName() + QStringLiteral("_2.pdf"))}) {
        SCOPED_TRACE(written.toStdString());
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "not written; " << Asked().join(" | ").toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        const qsizetype at = bytes.indexOf("/Title");
        ASSERT_GE(at, 0) << "no title";
        const qsizetype named = bytes.indexOf(title, at);
        EXPECT_TRUE(named >= at && named < at + 20) << bytes.mid(at, 60).toHex().toStdString();
    }
}

}  // namespace
}  // namespace integration

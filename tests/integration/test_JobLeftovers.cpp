// A job looks and prints the same however the program came to open it: the
// job opened after another job of any service, in one program, shows what it
// shows as the first job of a fresh program. Each program here is a process of
// its own (this test program run again on one case), so nothing one of them
// did can hide in the other's memory; every one starts from the same user's
// settings, as the user left them once the jobs were built.
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

namespace integration {
namespace {

// The one case a program run of its own takes: the job files to open in
// order (separated by "|"), the settings folder it starts from and the file
// it writes what the last job shows into.
constexpr const char* kOpenEnv = "ORBALYX_LEFTOVER_JOBS";
constexpr const char* kSettingsEnv = "ORBALYX_LEFTOVER_SETTINGS";
constexpr const char* kShownEnv = "ORBALYX_LEFTOVER_SHOWN";

class JobLeftovers : public ProgramFixture {
protected:
    void SetUp() override
    {
        // A run of one case starts with the user's settings as they were left.
        if (const QString from = qEnvironmentVariable(kSettingsEnv); !from.isEmpty()) {
            const QDir to(path(QStringLiteral("config")));
            to.mkpath(QStringLiteral("."));
            for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString file = it.next();
                const QString rel = QDir(from).relativeFilePath(file);
                to.mkpath(QFileInfo(rel).path());
                QFile::copy(file, to.filePath(rel));
            }
        }
        ProgramFixture::SetUp();
    }

    static void ClickModeButton(frmMain& w)
    {
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.pgmModeButton())) : nullptr;
        ASSERT_NE(button, nullptr) << "no mode button";
        button->click();
        Settle(300);
    }
    void ModeButtonTo(frmMain& w, int mode)
    {
        for (int k = 0; k < 3 && Globals().gProgramMode != mode; ++k)
            ASSERT_NO_FATAL_FAILURE(ClickModeButton(w));
        ASSERT_EQ(Globals().gProgramMode, mode);
    }
    static void CloseJob(frmMain& w)
    {
        w.menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
        Settle(300);
        ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
    }
    // File > Open Job, the job's name given to the open dialog.
    void OpenJob(frmMain& w, const QString& job)
    {
        const qsizetype told = Asked().size();
        dialogs->Queue(job);
        w.menuItem(QStringLiteral("mnuFileOpenJob"))->trigger();
        ASSERT_TRUE(WaitFor([] { return !Globals().gJobDBPath.isEmpty() && frmDispJobControl::Instance(); }, 60000))
            << QFileInfo(job).fileName().toStdString()
            << " not opened; the boxes said: " << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
        Settle(1500);
    }
    // What the open job shows and prints, one "where: text" a line, the
    // user's own folder written "<user>" (each program has its own).
    QStringList Shown(frmMain& w) const;
    QStringList PrintedText(frmMain& w) const;
};

QString Plain(QString t) { return t.remove(QLatin1Char('&')).trimmed(); }

// Where a control sits in its window, by the names of the controls holding it.
QString Where(const QWidget* control, const QWidget* window)
{
    QStringList names;
    for (const QWidget* c = control; c && c != window; c = c->parentWidget())
        if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_")))
            names.prepend(c->objectName());
    return names.join(QLatin1Char('/'));
}

// Every text a user reads or sets on a window: its title, frame titles,
// boxes, labels, buttons (and whether they are ticked), list rows (and
// whether they are chosen), of the controls shown.
QStringList TextsOn(const QWidget* window, const QString& prefix)
{
    QStringList out{prefix + QStringLiteral("title: ") + window->windowTitle()};
    for (const QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window))
            continue;
        const QString at = prefix + Where(c, window) + QStringLiteral(": ");
        if (const auto* g = qobject_cast<const QGroupBox*>(c))
            out << at + Plain(g->title());
        else if (const auto* e = qobject_cast<const QLineEdit*>(c))
            out << at + e->text();
        else if (const auto* b = qobject_cast<const QComboBox*>(c))
            out << at + b->currentText();
        else if (const auto* l = qobject_cast<const QLabel*>(c))
            out << at + l->text();
        else if (const auto* k = qobject_cast<const QAbstractButton*>(c))
            out << at + Plain(k->text()) + (k->isCheckable() ? (k->isChecked() ? " [x]" : " [ ]") : "") +
                       (k->isEnabled() ? "" : " (grey)");
        else if (const auto* list = qobject_cast<const QListWidget*>(c))
            for (int i = 0; i < list->count(); ++i)
                out << at + list->item(i)->text() + (list->item(i)->isSelected() ? " [x]" : " [ ]") +
                           (list->item(i)->checkState() == Qt::Checked ? " (ticked)" : "");
    }
    return out;
}

// The button or choice of that caption on the Print window, or null.
QAbstractButton* PrintWindowButton(QWidget* window, const QString& caption)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (Plain(b->text()) == caption && b->isVisible())
            return b;
    return nullptr;
}

// File > Print... as a user makes a PDF of the job's map: "PDF File" under
// "Printer", "Job Map" on the "Info" tab, "Print", the file named in the
// save dialog. The text of the PDF written, a line each, as poppler's
// pdftotext reads it; the date printed, which no two programs share, left out.
QStringList JobLeftovers::PrintedText(frmMain& w) const
{
    const QString pdf = path(QStringLiteral("printed.pdf"));
    QFile::remove(pdf);
    dialogs->Queue(pdf);
    QString failed = QStringLiteral("File > Print... opened no window titled \"Print\"");
    QTimer walk;
    walk.setInterval(20);
    QObject::connect(&walk, &QTimer::timeout, [&] {
        auto* print = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!print || print->windowTitle() != QLatin1String("Print"))
            return;
        walk.stop();
        failed.clear();
        QComboBox* printer = nullptr;
        for (QGroupBox* g : print->findChildren<QGroupBox*>())
            if (g->title() == QLatin1String("Printer"))
                printer = g->findChild<QComboBox*>();
        if (!printer || printer->findText(QStringLiteral("PDF File")) < 0) {
            failed = QStringLiteral("no \"PDF File\" under \"Printer\"");
            print->reject();
            return;
        }
        printer->setCurrentIndex(printer->findText(QStringLiteral("PDF File")));
        for (QTabWidget* t : print->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (Plain(t->tabText(i)) == QLatin1String("Info"))
                    t->setCurrentIndex(i);
        QAbstractButton* map = PrintWindowButton(print, QStringLiteral("Job Map"));
        QAbstractButton* go = PrintWindowButton(print, QStringLiteral("Print"));
        if (!map || !map->isEnabled() || !go) {
            failed = QStringLiteral("no \"Job Map\" or \"Print\" to press");
            print->reject();
            return;
        }
        map->click();
        go->click();
    });
    walk.start();
    w.menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    walk.stop();
    if (!failed.isEmpty())
        return {QStringLiteral("print: ") + failed};
    if (!WaitFor([&] { return QFileInfo(pdf).size() > 0; }, 30000))
        return {QStringLiteral("print: no PDF written; the boxes said: ") + Asked().join(QStringLiteral(" | "))};
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {QStringLiteral("print: pdftotext did not read the PDF: ") + QString::fromUtf8(reader.readAllStandardError())};
    QStringList out;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed().remove(QLatin1Char('\f'));
        if (!text.isEmpty() && !text.startsWith(QLatin1String("Date: ")))
            out << QStringLiteral("print: ") + text;
    }
    return out;
}

QStringList JobLeftovers::Shown(frmMain& w) const
{
    QStringList out = PrintedText(w);
    if (frmDispJobControl* panel = frmDispJobControl::Instance())
        out << TextsOn(panel, QStringLiteral("Job Control "));
    else
        out << QStringLiteral("no Job Control");
    if (frmDispJobMap* map = frmDispJobMap::Instance()) {
        out << QStringLiteral("map title: ") + map->windowTitle();
        // The map as Job Control's Refresh Map paints it afresh, the job's
        // site, labels and stations: its size and a digest of its pixels.
        if (frmDispJobControl* panel = frmDispJobControl::Instance()) {
            QImage& picture = map->Map1->image;
            picture.fill(Qt::black);
            panel->cmdRefreshMap->click();
            const bool painted = WaitFor([&] { return picture.pixel(2, 2) != QColor(Qt::black).rgb(); }, 20000);
            Settle(500);
            const QByteArray pixels(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
            out << QStringLiteral("map picture: %1 x %2, %3")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(painted ? QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex())
                                    : QStringLiteral("not painted"));
        }
        // The pointer's place and the time are no part of the job.
        for (int i = 1; i <= 12; ++i)
            if (i != 2 && i != 3)
                out << QStringLiteral("map panel %1: ").arg(i) + map->Panel(i);
    } else {
        out << QStringLiteral("no map");
    }
    for (const QLabel* l : w.statusBar()->findChildren<QLabel*>()) {
        if (l->isVisibleTo(&w))
            out << QStringLiteral("status bar ") + l->objectName() + QStringLiteral(": ") + l->text();
    }
    out << QStringLiteral("mode: ") + w.modeText();
    // The Window menu as it opens.
    QMenu* windows = w.menuItem(QStringLiteral("mnuWindow"))->menu();
    emit windows->aboutToShow();
    bool listed = false;
    for (const QAction* a : windows->actions()) {
        if (a->objectName() == QLatin1String("mnuWindowList"))
            listed = true;
        else if (listed)
            out << QStringLiteral("Window menu: ") + a->text();
    }
    emit windows->aboutToHide();
    out.replaceInStrings(QDir(path(QString())).absolutePath(), QStringLiteral("<user>"));
    return out;
}

// One program of the cases below: start-up, each job opened and closed in
// turn but the last, and what the last one shows written to the file named.
TEST_F(JobLeftovers, OneProgram)
{
    const QStringList jobs = qEnvironmentVariable(kOpenEnv).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (jobs.isEmpty())
        GTEST_SKIP() << "run by JobLeftovers.AJobShowsWhatItShowsInAFreshProgram";
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(OpenJob(*w, jobs[i]));
        if (i + 1 < jobs.size()) {
            ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
        }
    }
    QFile out(qEnvironmentVariable(kShownEnv));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(Shown(*w).join(QLatin1Char('\n')).toUtf8());
}

// Every ordered pair of jobs of the three services, the later one's service
// the same as the earlier one's included (another job of it then): the later
// job shows what it shows alone in a fresh program, to the letter. Two jobs
// of each service, on different sites, channels and classes.
TEST_F(JobLeftovers, AJobShowsWhatItShowsInAFreshProgram)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    struct Job {
        int mode;
        TypedSite site;
        const char* suffix;
    };
    const Job built[] = {
        {ModeFM, {QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237}, ".fmj"},
        {ModeTV, {QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31}, ".tvj"},
        {ModeAM, {QStringLiteral("Gorham"), QStringLiteral("N44:23:14.0"), QStringLiteral("W071:10:37.0"), 1340}, ".amj"},
        {ModeFM, {QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"), QStringLiteral("W071:46:12.0"), 272}, ".fmj"},
        {ModeTV, {QStringLiteral("Lancaster"), QStringLiteral("N44:29:20.0"), QStringLiteral("W071:34:10.0"), 22}, ".tvj"},
        {ModeAM, {QStringLiteral("Berlin"), QStringLiteral("N44:28:07.0"), QStringLiteral("W071:11:04.0"), 1230}, ".amj"},
    };
    QStringList files;
    for (const Job& j : built) {
        SCOPED_TRACE(j.site.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(ModeButtonTo(*w, j.mode));
        frmNewJob* wizard = OpenNewJobWizard(*w);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, j.site));
        const QString file = path(QStringLiteral("jobs/") + j.site.name + QString::fromLatin1(j.suffix));
        BuildWizardJob(*wizard, file);
        ASSERT_TRUE(QFileInfo::exists(file));
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
        files << file;
    }
    CloseProgram();
    // Every program below starts from the settings the user has now.
    const QString settings = path(QStringLiteral("settings"));
    QDir(settings).mkpath(QStringLiteral("."));
    for (QDirIterator it(path(QStringLiteral("config")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString rel = QDir(path(QStringLiteral("config"))).relativeFilePath(file);
        QDir(settings).mkpath(QFileInfo(rel).path());
        ASSERT_TRUE(QFile::copy(file, QDir(settings).filePath(rel)));
    }
    QDir(path(QString())).mkpath(QStringLiteral("tmp"));
    int run = 0;
    auto shownAfter = [&](const QStringList& jobs) -> QStringList {
        const QString shown = path(QStringLiteral("shown%1.txt").arg(++run));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kOpenEnv), jobs.join(QLatin1Char('|')));
        env.insert(QString::fromLatin1(kSettingsEnv), settings);
        env.insert(QString::fromLatin1(kShownEnv), shown);
        // A folder of its own for the path-loss server's socket: a server
        // another program of this user runs is no part of the job.
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JobLeftovers.OneProgram")});
        if (!program.waitForFinished(600000)) {
            program.kill();
            program.waitForFinished(10000);
            ADD_FAILURE() << "the program did not end";
            return {};
        }
        QFile f(shown);
        if (program.exitCode() != 0 || !f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "the program failed:\n" << program.readAll().toStdString();
            return {};
        }
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    };
    // The later jobs: the first of each service; the earlier ones the other
    // two services' first jobs and the same service's second.
    for (int b = 0; b < 3; ++b) {
        const QStringList fresh = shownAfter({files[b]});
        ASSERT_FALSE(fresh.isEmpty());
        for (int a : {0, 1, 2}) {
            const int earlier = a == b ? b + 3 : a;
            SCOPED_TRACE(QFileInfo(files[b]).fileName().toStdString() + " after " +
                         QFileInfo(files[earlier]).fileName().toStdString());
            const QStringList after = shownAfter({files[earlier], files[b]});
            QStringList onlyFresh, onlyAfter;
            for (const QString& line : fresh)
                if (!after.contains(line))
                    onlyFresh << line;
            for (const QString& line : after)
                if (!fresh.contains(line))
                    onlyAfter << line;
            if (!onlyFresh.isEmpty() || !onlyAfter.isEmpty())
                ADD_FAILURE() << "in a fresh program:\n  " << onlyFresh.join(QStringLiteral("\n  ")).toStdString()
                              << "\nafter the other job:\n  " << onlyAfter.join(QStringLiteral("\n  ")).toStdString();
            else
                EXPECT_EQ(fresh.join(QLatin1Char('\n')).toStdString(), after.join(QLatin1Char('\n')).toStdString())
                    << "the same texts in another order";
        }
    }
}

// "Show all FM stations" ticked on an FM job's panel is that job's: the TV
// and AM jobs opened after it in the same program start with it off, as they
// do in a fresh program.
TEST_F(JobLeftovers, ShowingAllFMStationsIsTheJobsOwnChoice)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, {QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"),
                                               QStringLiteral("W071:54:37.0"), 237}));
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    // The Affected page's channel-relation list, its "All FM" row.
    auto* relations = panel->findChild<QListWidget*>(modPanelState::ListName(modPanelState::PanelList::LbAffected2));
    ASSERT_NE(relations, nullptr);
    ASSERT_GT(relations->count(), 6);
    relations->item(6)->setCheckState(Qt::Checked);
    Settle(500);
    ASSERT_TRUE(MapState().AllFM) << "the row did not turn the map's show-all on: "
                                  << relations->item(6)->text().toStdString();
    for (const auto& [mode, site, suffix] :
         {std::tuple{ModeTV, TypedSite{QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31}, ".tvj"},
          std::tuple{ModeAM, TypedSite{QStringLiteral("Gorham"), QStringLiteral("N44:23:14.0"), QStringLiteral("W071:10:37.0"), 1340}, ".amj"}}) {
        SCOPED_TRACE(site.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
        ASSERT_NO_FATAL_FAILURE(ModeButtonTo(*w, mode));
        frmNewJob* wizard = OpenNewJobWizard(*w);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, site));
        BuildWizardJob(*wizard, path(QStringLiteral("jobs/") + site.name + QString::fromLatin1(suffix)));
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
        EXPECT_FALSE(MapState().AllFM) << "the FM job's show-all is still on";
    }
}

}  // namespace
}  // namespace integration

/*
 * Drives the whole program from a test as a person would, by clicking its real controls. Each test
 * gets a temporary user with its own settings and folders, and scripted services answer the
 * message boxes and file dialogs. The steps build on each other: a fresh user, then start-up, then
 * the wizard or a saved job, then the map or an export. Most waits run the event loop until a
 * state in the program's globals or on disk is reached. Closing unloads the window first and only
 * then puts the services and overrides back. The free functions at the end compare what the
 * program shows with figures in the documents.
 */
#include "tests/integration/ProgramFixture.h"

#include "app/am/windows/frmContourAMAsk.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/export/windows/frmExportData.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/terrain/modPropagation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <tuple>

namespace integration {

// Shows the real message box and lets a timer press the button, so the box's own code runs too.
// The return value is what the box reports, not the answer that was planned.
int AnsweringUser::Show(const QString& text, int buttons, const QString& title)
{
    asked_ << text;
    // The default button is used once the queue is empty; each queued answer serves one box.
    int answer = MsgBoxDefaultAnswer(buttons);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    switch (answer) {
    case vbOK: button = QMessageBox::Ok; break;
    case vbCancel: button = QMessageBox::Cancel; break;
    case vbAbort: button = QMessageBox::Abort; break;
    case vbRetry: button = QMessageBox::Retry; break;
    case vbIgnore: button = QMessageBox::Ignore; break;
    case vbYes: button = QMessageBox::Yes; break;
    case vbNo: button = QMessageBox::No; break;
    default: break;
    }
    // The person reads the box that is in front (a box asked while this one
    // is up is answered first), then presses the button.
    QPointer<QTimer> reader = new QTimer(qApp);
    // The clock is shared with the timer's lambda and starts at the first tick that finds this box
    // in front. With readMs at 400, the press comes at the first 50 ms tick after 400 ms or more
    // have passed.
    auto seen = std::make_shared<QElapsedTimer>();
    QObject::connect(reader, &QTimer::timeout, reader, [reader, seen, text, button, readMs = readMs_] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box is recognised by its text. While another box is in front the timer just waits
        // for a later tick.
        if (!box || box->text() != text || !box->isVisible())
            return;
        if (!seen->isValid())
            seen->start();
        if (seen->elapsed() < readMs)
            return;
        reader->stop();
        // A box without the chosen button, or an answer the switch doesn't know, is closed by
        // reject() so that the modal loop can't hang.
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    reader->start(50);
    // This call blocks in the box's own event loop, which is what keeps the timer ticking, so the
    // timer must be running before it.
    const int given = QtMsgBoxService().Show(text, buttons, title);
    delete reader.data();
    return given;
}

void ProgramFixture::SetUp()
{
    // A fatal assertion leaves only the function it stands in. The wrapper makes SetUp stop as
    // well, so nothing is registered on a half-made user.
    ASSERT_NO_FATAL_FAILURE(UseFreshUser({}));
    RegisterEverything();
}

void ProgramFixture::TearDown()
{
    // The window closes while the test's folders and services are still in place, so whatever it
    // saves or asks on the way out stays within the test.
    CloseProgram();
    RestoreServices();
}

// Gives the test a user who has nothing saved, and clears state that earlier tests in the same
// process may have left in the globals. It can use ASSERT because it returns void; callers must
// wrap it to notice a fatal failure.
void ProgramFixture::UseFreshUser(const FreshUser& how)
{
    ASSERT_TRUE(root.isValid());
    QDir r(root.path());
    for (const char* d : {"user", "work", "config", "jobs"})
        r.mkpath(QString::fromLatin1(d));
    for (const char* d : how.moreFolders)
        r.mkpath(QString::fromLatin1(d));
    // The global gets a bare pointer, so the fixture keeps the store alive until RestoreServices
    // clears that pointer.
    store = std::make_unique<SettingsStore>(r.filePath("config"));
    SetSettingsStoreForTesting(store.get());
    AppFolders::SetUserFolderOverride(r.filePath("user").toStdString());
    AppFolders::SetTempWorkFolderOverride(r.filePath("work").toStdString());
    // At 15 twips to the pixel this is a screen of 1280 by 800.
    if (how.screen == Screen::kFirstRun)
        modUtilForm::SetScreenSizeTwipsOverride(19200, 12000);
    modErrorTrap::ResetForTests();
    // The empty hook takes the place of ending the program, so a trapped error doesn't end the
    // test process with it.
    modErrorTrap::SetEndProgramHook([](int) {});
    ResetGlobals();
    ResetStartupForTesting();
    ResetWizardState();
    modPropagation::ResetTerrainReaders();
    ResetTerrainUi();
    UseScriptedAnswers(how.ownBoxes);
}

void ProgramFixture::UseScriptedAnswers(std::shared_ptr<MsgBoxService> own)
{
    // When the test brings its own service, `boxes` is left as it was, so the helpers that read or
    // clear `boxes` need the scripted service.
    if (own) {
        SetMsgBoxService(std::move(own));
    } else {
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
    }
    dialogs = std::make_shared<ScriptedDialogService>();
    SetDialogService(dialogs);
}

void ProgramFixture::CloseProgram()
{
    UnloadMainWindow();
    // Windows that asked for deleteLater() are deleted now, instead of waiting for an event loop
    // that may not run again in this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProgramFixture::RestoreServices()
{
    // A driver may hold a pointer to this fixture, as the one set by AnswerSiteElevation does, so
    // the drivers must go before the fixture does.
    frmPickRadials::ModalDriverForTesting() = nullptr;
    frmHAAT::ModalDriverForTesting() = nullptr;
    contourmgr::ModalDriverForTesting() = nullptr;
    SetMsgBoxService(nullptr);
    SetDialogService(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modPropagation::ResetTerrainReaders();
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
    AppFolders::ResetOverrides();
}

frmMain* ProgramFixture::StartProgram()
{
    QStringList arguments;
    // A value of X in the variable becomes the argument "START=X"; an unset or empty one adds no
    // argument.
    if (const QString mode = qEnvironmentVariable(kRoadStartEnv); !mode.isEmpty())
        arguments << QStringLiteral("START=") + mode;
    // A value here is the exit status of a start-up that ended early. No value means that the main
    // window is there to be used.
    if (const std::optional<int> ended = Main(arguments)) {
        ADD_FAILURE() << "start-up ended the program with " << *ended;
        return nullptr;
    }
    return MainForm();
}

frmMain* ProgramFixture::StartShown(QSize size)
{
    frmMain* w = StartProgram();
    if (w) {
        // A default-made QSize is invalid, which leaves the window at the size it chose itself.
        if (size.isValid())
            w->resize(size);
        w->show();
    }
    return w;
}

// Saves, closes and reopens through the menu. True means that the job is open again; whether
// `listed` came true in time isn't reported, so the caller must check that itself.
bool ProgramFixture::SaveCloseAndOpenAgain(frmMain& w, const QString& job, const std::function<bool()>& listed)
{
    QAction* save = w.menuItem(QStringLiteral("mnuFileSaveJob"));
    QAction* open = w.menuItem(QStringLiteral("mnuFileOpenJob"));
    if (!save || !open)
        return false;
    boxes->Clear();
    save->trigger();
    Settle(300);
    w.RunItem(QStringLiteral("CloseJob"));
    Settle(300);
    // The job path must be empty here. If it weren't, the wait after reopening would succeed at
    // once on the old path.
    if (!Globals().gJobDBPath.isEmpty())
        return false;
    // The file name is queued first, because the open dialog is answered while trigger() runs.
    dialogs->Queue(job);
    open->trigger();
    if (!WaitFor([] { return !Globals().gJobDBPath.isEmpty(); }, 60000))
        return false;
    WaitFor(listed, 60000);
    Settle(500);
    return true;
}

void ProgramFixture::PressModeButtonUntil(frmMain& w, int mode)
{
    // Presses at most three times, and not at all when the program is already in the wanted mode.
    for (int k = 0; k < 3 && Globals().gProgramMode != mode; ++k) {
        // Each mode lays the toolbar out anew: the button is looked up for each press.
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.pgmModeButton())) : nullptr;
        if (!button) {
            ADD_FAILURE() << "no mode button on the toolbar";
            return;
        }
        EXPECT_TRUE(button->isEnabled()) << "the mode button is grey: " << button->toolTip().toStdString();
        button->click();
        Settle(300);
    }
    EXPECT_EQ(Globals().gProgramMode, mode) << "the mode button did not reach the mode";
}

void ProgramFixture::Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Unlike WaitFor, this always uses up the full time, handling events as they come.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool ProgramFixture::WaitFor(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // bound of 0, and one that comes true during the last round still counts.
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    return true;
}

// Runs `road`, which is expected to open a real save dialog and return once it closes. The timer
// works inside that dialog's modal loop, so it has to be started before the call.
void ProgramFixture::SaveThroughTheDialog(const QString& file, const std::function<void()>& road)
{
    // The scripted dialogs stay switched off afterwards. A later step that queues a file name must
    // first set the service again.
    SetDialogService(nullptr);
    QTimer typist;
    bool typed = false;
    int ticksAfter = 0;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        // A message box whose parent is the file dialog is the dialog's own question, such as one
        // about overwriting. It fails the test and is dismissed so that the run can go on.
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            b && qobject_cast<QFileDialog*>(b->parentWidget())) {
            ADD_FAILURE() << "the save dialog asked: " << b->text().toStdString();
            b->reject();
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        if (typed) {
            // Once the name is typed the dialog gets 40 more ticks of 300 ms, about 12 seconds,
            // before it is closed as a failure.
            if (++ticksAfter > 40) {
                ADD_FAILURE() << "the save dialog stayed";
                d->reject();
            }
            return;
        }
        typed = true;
        d->setDirectory(QFileInfo(file).absolutePath());
        // fileNameEdit is the object name of the name box in Qt's own dialog, so a native dialog
        // wouldn't have it.
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(file).fileName());
        // The accept waits for the next turn of the event loop and is dropped if the dialog is
        // gone by then. It goes through the meta-object because QFileDialog::accept() is
        // protected.
        QTimer::singleShot(0, d, [d] { QMetaObject::invokeMethod(d, "accept"); });
    });
    typist.start(300);
    road();
    typist.stop();
    EXPECT_TRUE(typed) << "no save dialog came up";
}

// Answers each such dialog that comes up while `road` and `settle` run, and returns how many there
// were. A result of 0 means that none was asked.
int AnswerAmContourTypeWithTwoMvAlone(const std::function<void()>& road, const std::function<void()>& settle)
{
    int asked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        auto* a = qobject_cast<frmContourAMAsk*>(QApplication::activeModalWidget());
        if (!a)
            return;
        ++asked;
        a->TabStrip1->setCurrentIndex(0);
        for (QCheckBox* c : a->cbxContourVal)
            c->setChecked(false);
        for (QCheckBox* c : a->cbxContourProp)
            c->setChecked(false);
        // All boxes were cleared above, so this value is the only one left ticked.
        a->cbxContourVal[6]->setChecked(true);
        a->cmdOK->click();
    });
    answer.start();
    road();
    // The timer is still running here, so a dialog that opens only after `road` returns is
    // answered as well.
    settle();
    answer.stop();
    return asked;
}

void ProgramFixture::ExportThroughTheWindow(QAbstractButton& exportButton, const QString& caption, const QString& file)
{
    exportButton.click();
    QPointer<frmExportData> choice;
    // Only a visible window counts, so a hidden export window from an earlier step isn't taken for
    // the new one.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<frmExportData*>(top); x && x->isVisible())
            choice = x;
    ASSERT_FALSE(choice.isNull()) << "no export window";
    QRadioButton* option = nullptr;
    for (QRadioButton* b : choice->optExport)
        if (b->text() == caption)
            option = b;
    ASSERT_NE(option, nullptr) << caption.toStdString();
    ASSERT_TRUE(option->isEnabled()) << caption.toStdString();
    option->click();
    SaveThroughTheDialog(file, [&] { choice->OKButton->click(); });
    Settle(200);
}

// Counts the pixels of one colour after a redraw, and returns 0 with a failure when there is no
// map or panel.
int ProgramFixture::PixelsAfterRefresh(QRgb colour)
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    frmDispJobControl* panel = frmDispJobControl::Instance();
    if (!map || !panel) {
        ADD_FAILURE() << "no job map or Job Control to refresh";
        return 0;
    }
    // Black marks the image as not yet redrawn. The wait below ends when pixel (2, 2) changes, so
    // the map must paint that corner in another colour.
    map->Map1->image.fill(Qt::black);
    panel->cmdRefreshMap->click();
    EXPECT_TRUE(WaitFor([&] { return map->Map1->image.pixel(2, 2) != QColor(Qt::black).rgb(); }, 20000));
    Settle(500);
    int n = 0;
    // The mask drops the alpha byte, so 0xFF00FF00 and 0x0000FF00 count as the same green.
    for (int y = 0; y < map->Map1->image.height(); ++y)
        for (int x = 0; x < map->Map1->image.width(); ++x)
            n += (map->Map1->image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The result may be null when no wizard came up, so callers check it before use.
frmNewJob* ProgramFixture::OpenNewJobWizard(frmMain& w)
{
    w.menuItem(QStringLiteral("mnuFileNewJob"))->trigger();
    QCoreApplication::processEvents();
    return frmNewJob::Loaded();
}

frmNewJob* ProgramFixture::BuildThisJobFrom(frmMain& w, frmDispData& results, int row, const QString& caller)
{
    results.selectRow(row);
    results.DataGrid1_MouseDown(Qt::LeftButton);
    // The menu item reads the caller's name from this global, so it is set just for the trigger
    // and cleared right after.
    Globals().gCallingForm = caller;
    w.menuItem(QStringLiteral("mnuPUGridBldJob"))->trigger();
    Globals().gCallingForm.clear();
    QCoreApplication::processEvents();
    return frmNewJob::Loaded();
}

// A site named "Test" is saved as jobs/Test.fmj in the fixture's folder. The open job path is
// checked as well, since a file on disk alone doesn't show that the program opened it.
void ProgramFixture::BuildTypedJob(frmNewJob& wizard, const TypedSite& site)
{
    ASSERT_NO_FATAL_FAILURE(FillTypedJob(wizard, site));
    const QString job = path(QStringLiteral("jobs/") + site.name + QStringLiteral(".fmj"));
    BuildWizardJob(wizard, job);
    ASSERT_TRUE(QFileInfo::exists(job)) << job.toStdString();
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty());
}

// Takes a direction letter followed by degrees, minutes and seconds: "N44:15:30" sets the button
// to N and fills 44, 15 and 30. Text without exactly three parts, such as "N44:15", returns false,
// and the latitude may already be typed when the longitude is refused.
bool TypeLatLon(QVXLatLon& entry, const QString& lat, const QString& lon)
{
    entry.setResolution(QVXLatLon::DegMinSec);
    for (auto [text, button, fields] :
         {std::tuple{lat, entry.btnLatDir, std::array{entry.txtLatD, entry.txtLatM, entry.txtLatS}},
          std::tuple{lon, entry.btnLonDir, std::array{entry.txtLonD, entry.txtLonM, entry.txtLonS}}}) {
        const QStringList parts = text.mid(1).split(QLatin1Char(':'));
        if (parts.size() != 3)
            return false;
        // The button switches between two directions, so it is clicked only when it shows the
        // wrong one.
        if (button->text() != text.left(1))
            button->click();
        for (std::size_t i = 0; i < 3; ++i)
            fields[i]->setText(parts[static_cast<qsizetype>(i)]);
    }
    return true;
}

// Walks the wizard from the choice of datum to the page where the job is built. The fields are
// filled in page order, with Next pressed between them, and BuildWizardJob must follow to make the
// job.
void ProgramFixture::FillTypedJob(frmNewJob& wizard, const TypedSite& site)
{
    ASSERT_TRUE(wizard.isVisible());
    wizard.optSelectionMethod[site.nad27 ? 0 : 1]->click();   // the NAD 27 or the NAD 83 entry
    wizard.btnNext->click();
    wizard.tbxJName->setText(site.name);
    ASSERT_TRUE(TypeLatLon(*wizard.QVXLatLon1, site.lat, site.lon)) << site.lat.toStdString() << " "
                                                                    << site.lon.toStdString();
    ASSERT_TRUE(wizard.btnNext->isEnabled());
    wizard.btnNext->click();
    // The AM wizard has no channel control: it takes the site's "channel" as
    // its frequency in kHz. A wizard with neither stops with a failure, not a
    // crash.
    if (wizard.DispChan) {
        wizard.DispChan->setValue(site.channel);
    } else {
        ASSERT_NE(wizard.DispAMFreq1, nullptr) << "the wizard has no channel or frequency in mode "
                                               << Globals().gProgramMode;
        wizard.DispAMFreq1->setFrequency(site.channel);
    }
    wizard.btnNext->click();
    wizard.btnNext->click();
}

void ProgramFixture::BuildTypedJob(frmMain& w, const TypedSite& site)
{
    frmNewJob* wizard = OpenNewJobWizard(w);
    ASSERT_NE(wizard, nullptr);
    BuildTypedJob(*wizard, site);
}

void ProgramFixture::BuildWizardJob(frmNewJob& wizard, const QString& job)
{
    // The name has to be queued before the click, because the build asks for the file on its way.
    dialogs->Queue(job);
    wizard.btnBuildJob->click();
    // The build runs in the processing window: on a busy machine it takes
    // longer than any fixed pause, so the wait is for the job itself.
    if (!WaitFor([&job] { return QFileInfo::exists(job) && !Globals().gJobDBPath.isEmpty(); }, 180000)) {
        // What the program was showing instead, for the failure that follows.
        QStringList shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                shown << QString::fromLatin1(t->metaObject()->className()) + QStringLiteral(" \"") + t->windowTitle() +
                             QStringLiteral("\"");
        QStringList files;
        for (const auto& a : dialogs->asked())
            files << a.title + QStringLiteral(" (") + a.fileName + QStringLiteral(")");
        ADD_FAILURE() << "no job after 3 minutes; messages: " << Asked().join(QStringLiteral(" | ")).toStdString()
                      << "; file dialogs: " << files.join(QStringLiteral(", ")).toStdString()
                      << " (unscripted " << dialogs->unscripted() << ")"
                      << "; windows shown: " << shown.join(QStringLiteral(", ")).toStdString()
                      << "; FM work database " << DbState().gFMWorkDBPath.toStdString()
                      << (QFileInfo::exists(DbState().gFMWorkDBPath) ? " (there)" : " (missing)") << ", work folder "
                      << Globals().gTempFolder.toStdString()
                      << (QFileInfo::exists(Globals().gTempFolder) ? " (there)" : " (missing)")
                      << ", runners loaded " << ProcessingRunnersLoaded() << ", busy " << Globals().gBusy;
    }
    Settle(500);
}

// Installs the answers ahead of time; they run when the program opens these dialogs. `press` may
// be empty, and whatever it captures must live until the drivers are cleared.
void ProgramFixture::AnswerSiteElevation(std::function<void(frmHAAT&)> press)
{
    frmPickRadials::ModalDriverForTesting() = [](frmPickRadials& d) { d.OKButton_Click(); };
    frmHAAT::ModalDriverForTesting() = [this, press = std::move(press)](frmHAAT& d) {
        if (press)
            press(d);
        // Read after `press` and before OK, so the heights are those the dialog showed when it was
        // accepted.
        heights = {d.tbxSite->text(), d.tbxAGL->text(), d.tbxAMSL->text(), d.tbxHAAT->text(), d.lblHAT->text()};
        EXPECT_TRUE(d.cmdOK->isEnabled());
        d.cmdOK->click();
    };
}

// Returns the first captured group of `pattern` within one section of a document. An empty result
// comes with a failure already reported when the file, section or match is absent, so callers
// simply return on it.
QString DocumentCapture(const QString& document, const QString& section, const QString& pattern, const QString& what)
{
    // A relative name is resolved against the parent of the data folder.
    const QString name = QDir::isAbsolutePath(document) ? document : QStringLiteral(ORBALYX_DATA_DIR "/../") + document;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "no " << name.toStdString();
        return QString();
    }
    const QString text = QString::fromUtf8(f.readAll());
    // The line breaks on both sides demand the whole heading line, so "## Range" doesn't match "##
    // Range limits".
    const qsizetype start = text.indexOf(QStringLiteral("\n") + section + QStringLiteral("\n"));
    if (start < 0) {
        ADD_FAILURE() << document.toStdString() << " has no section " << section.toStdString();
        return QString();
    }
    // The part ends at the next heading of its level or a higher one ("## A"
    // ends at "## B" and at "# C", not at "### a"), else at the document's end.
    const qsizetype depth = section.indexOf(QLatin1Char(' '));
    // The place of the first space equals the number of # signs: 2 for "## A", which makes the
    // pattern accept one or two of them.
    const QRegularExpression heading(QStringLiteral("\n#{1,%1} ").arg(depth));
    // The search begins at the line break that closes the section's own heading, so a heading on
    // the very next line still ends the part.
    qsizetype end = text.indexOf(heading, start + section.size() + 1);
    if (end < 0)
        end = text.size();
    // Words wrapped over lines read as one line.
    const QString part = text.mid(start, end - start).simplified();
    // Since simplified() leaves single spaces and no line breaks, the pattern must be written that
    // way too.
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(part);
    if (!m.hasMatch())
        ADD_FAILURE() << document.toStdString() << ", \"" << section.toStdString() << "\": no figure for "
                      << what.toStdString() << " (/" << pattern.toStdString() << "/)";
    return m.captured(1);
}


void ExpectDocumentFigure(const QString& document, const QString& section, const QString& pattern, double shown,
                          const QString& what)
{
    const QString figure = DocumentCapture(document, section, pattern, what);
    if (figure.isEmpty())
        return;
    // The document decides the rounding: "12.50" has two decimals, so a shown 12.4961 becomes
    // "12.50" and passes, while "12" compares whole numbers.
    const qsizetype point = figure.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : static_cast<int>(figure.size() - point - 1);
    // Read and written with a decimal point whatever the locale, as the documents are.
    EXPECT_EQ(QString::number(shown, 'f', decimals).toStdString(), figure.toStdString())
        << document.toStdString() << ", \"" << section.toStdString() << "\": " << what.toStdString() << " is "
        << figure.toStdString() << " there, the program shows " << QString::number(shown, 'f', 3).toStdString();
}

// Reads the first point of a KML file and gives no value when the file can't be opened, holds no
// point or has coordinates that aren't numbers.
std::optional<GeoPlace> KmlPlacemark(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression point(
        QStringLiteral("<Point>\\s*<coordinates>\\s*([^,<\\s]+),([^,<\\s]+)(?:,[^<]*)?</coordinates>"));
    const QRegularExpressionMatch m = point.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool okLat = false, okLon = false;
    // KML puts the longitude first: "-72.5,44.25,0" gives latitude 44.25 and longitude -72.5, and
    // the height is ignored.
    const double lon = m.captured(1).toDouble(&okLon), lat = m.captured(2).toDouble(&okLat);
    if (!okLat || !okLon)
        return std::nullopt;
    return GeoPlace::Nad83(lat, lon);
}

// Compares the text exactly, without rounding. Runs of white space in the document have been
// reduced to one space, so `shown` must have single spaces as well.
void ExpectDocumentText(const QString& document, const QString& section, const QString& pattern, const QString& shown,
                        const QString& what)
{
    const QString figure = DocumentCapture(document, section, pattern, what);
    if (figure.isEmpty())
        return;
    EXPECT_EQ(shown.toStdString(), figure.toStdString())
        << document.toStdString() << ", \"" << section.toStdString() << "\": " << what.toStdString() << " is \""
        << figure.toStdString() << "\" there, the program shows \"" << shown.toStdString() << "\"";
}

QString ProgramFixture::path(const QString& rel) const { return QDir(root.path()).filePath(rel); }

// The list is empty when no scripted service was ever made.
QStringList ProgramFixture::Asked() const
{
    QStringList out;
    if (boxes)
        for (const auto& a : boxes->asked())
            out << a.text;
    return out;
}

}  // namespace integration

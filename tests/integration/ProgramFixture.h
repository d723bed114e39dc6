// What every walk through the program's own windows starts from: a fresh
// user's folders and settings inside the test's own folder, start-up as the
// program runs it, message boxes and file dialogs answered from scripts, and
// the new-job wizard driven as the user fills it in. Each test then says only
// what it checks.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVXLatLon;

class frmDispData;
class frmHAAT;
class frmMain;
class frmNewJob;

class QAbstractButton;

namespace integration {

// A site as the user types it into the new-job wizard (NAD 83, hemisphere
// first: "N44:18:22.0", "W071:46:12.0") and the job's channel (an AM job's
// frequency in kHz).
struct TypedSite {
    QString name;
    QString lat;
    QString lon;
    int channel = 0;
    bool nad27 = false;   // typed on the wizard's NAD 27 entry rather than its NAD 83 one
};

// What the site-elevation dialog showed as OK was pressed.
struct SiteHeights {
    QString site;
    QString agl;
    QString amsl;
    QString haat;
    QString average;
};

// A figure a user's document gives for a step (`document`: "README.md" or
// "doc/help/README.md" of the source tree): the first number captured by
// Types a position as the user does into a lat/lon entry: the hemisphere
// button, then degrees, minutes, seconds of "N46:33:00"-style texts. False
// when a text is not in that form.
bool TypeLatLon(QVXLatLon& entry, const QString& lat, const QString& lon);

// The first capture of `pattern` in the document's part headed `section`,
// its lines read as one; empty (a failure recorded, naming `what`) where
// there is none.
QString DocumentCapture(const QString& document, const QString& section, const QString& pattern, const QString& what);

// `pattern` in the part headed `section` ("## A first FM job"), up to the
// next heading of that level or a higher one (`document` may also be an
// absolute path). The figure the program shows (`shown`),
// rounded to the figure's own decimals, must be the document's; a failure
// names the document, the section and `what`.
void ExpectDocumentFigure(const QString& document, const QString& section, const QString& pattern, double shown,
                          const QString& what);
// The same for a text the program shows as it is (a key's row, a grouped
// count): the document's capture is that text.
void ExpectDocumentText(const QString& document, const QString& section, const QString& pattern, const QString& shown,
                        const QString& what);
// The site placemark of a contour's KML file as written (the first Point's
// coordinates, NAD 83 as the map holds them); nothing when the file or the
// placemark is missing.
std::optional<GeoPlace> KmlPlacemark(const QString& file);

// Message boxes as the program shows them, its own Qt box with the box's
// event loop running, answered as a person answers them: the box is read for
// `readMs` while every window's timers and posted events go on, then the
// queued answer's button is pressed (the default button once the queue is
// empty). A scripted service answers at once, so a window that a timer or a
// close takes away while its question is up goes unnoticed there.
class AnsweringUser final : public MsgBoxService {
public:
    explicit AnsweringUser(int readMs = 800) : readMs_(readMs) {}
    void QueueAnswer(int answer) { answers_.push_back(answer); }
    int Show(const QString& text, int buttons, const QString& title) override;
    // The texts of the boxes shown so far, in order.
    const QStringList& asked() const { return asked_; }

private:
    int readMs_;
    std::deque<int> answers_;
    QStringList asked_;
};

// "Add AM Contour Type:" answered with the 2 mV/m contour alone, on its
// "User Defined" page, each time it is asked while `road` runs and
// `settle` lets its work end. How many times it was asked.
int AnswerAmContourTypeWithTwoMvAlone(const std::function<void()>& road, const std::function<void()>& settle);

// The start mode every program of a test run starts in (StartProgram).
constexpr const char* kRoadStartEnv = "ORBALYX_ROAD_START";

class ProgramFixture : public ::testing::Test {
protected:
    // The screen the program is told of: 1280 x 800 at 15 twips a pixel, the
    // first run's arrangement is sized from it. kDisplayScreen keeps the
    // display's own (a test under a real X server).
    enum class Screen { kFirstRun, kDisplayScreen };
    struct FreshUser {
        // Folders under root besides user, work, config and jobs.
        std::vector<const char*> moreFolders = {};
        Screen screen = Screen::kFirstRun;
        // Answers message boxes in place of the scripted `boxes`.
        std::shared_ptr<MsgBoxService> ownBoxes = nullptr;
    };

    // A fresh user with every window registered.
    void SetUp() override;
    // The program closed and everything the test changed put back.
    void TearDown() override;

    // A fresh user's folders and settings, the modules start-up reads in a
    // fresh run's state (the error trap never ends the test program), and the
    // scripted answers; nothing registered yet.
    void UseFreshUser(const FreshUser& how);
    // Message boxes (scripted in `boxes`, or `own`) and file dialogs (scripted
    // in `dialogs`).
    void UseScriptedAnswers(std::shared_ptr<MsgBoxService> own = nullptr);
    // The main window goes, with a job still open and its map among the MDI
    // children, and the windows it deletes later go with it.
    static void CloseProgram();
    // Modal-dialog drivers, services, settings store, terrain readers, screen
    // size and folders back as a fresh run has them.
    static void RestoreServices();

    // Start-up as the program runs it; the main window, or nullptr (a failure
    // is recorded) when start-up ended the program. With kRoadStartEnv set to
    // FM, TV or AM the program is started as `orbalyx START=<mode>` is, so
    // that a road can be walked from a program started in any mode.
    static frmMain* StartProgram();
    // The same, the main window shown at `size` (an invalid size keeps the
    // window's own).
    static frmMain* StartShown(QSize size = QSize(1280, 760));

    // The toolbar's mode button pressed until it reads `mode`'s, as a road
    // of the Help begins; nothing pressed when the program is in it already.
    // A failure is recorded when three presses do not reach it.
    static void PressModeButtonUntil(frmMain& w, int mode);
    // The open job saved (File > Save Job), closed and opened again from `job` by File > Open, as the
    // user takes each step; true when a job is open again, and then `listed` is waited for (bounded).
    bool SaveCloseAndOpenAgain(frmMain& w, const QString& job, const std::function<bool()>& listed);

    // Lets the program's own timers run (the delayed redraw, the map's
    // repaint, the server's polls) for `ms`.
    static void Settle(int ms = 1500);
    // Runs events until `done` holds or `boundMs` passes; false at the bound.
    static bool WaitFor(const std::function<bool()>& done, int boundMs);
    // The map painted afresh by Job Control's Refresh Map (the old picture
    // wiped first, so nothing of it is counted): how many of its pixels are
    // of `colour` (its red, green and blue).
    static int PixelsAfterRefresh(QRgb colour);
    // The program's own save dialog answered as a user answers it: the folder
    // chosen, the name typed and Save pressed, while `road` runs the step that
    // shows it. A question the dialog itself asks (the file exists, say) fails
    // the test; a dialog that stays is rejected after a bound.
    static void SaveThroughTheDialog(const QString& file, const std::function<void()>& road);
    // A contour editor's export as the user makes it: `exportButton` pressed,
    // `caption` chosen in the export window it opens, OK, and `file` named in
    // the program's own save dialog.
    static void ExportThroughTheWindow(QAbstractButton& exportButton, const QString& caption, const QString& file);

    // File > New Job: the wizard as the menu opens it, or nullptr.
    static frmNewJob* OpenNewJobWizard(frmMain& w);
    // The results window's pop-up item "Build This Job" on a row: the row is
    // picked, and the item chosen as the window names itself the caller (the
    // pop-up itself is a modal menu). The wizard it opens, or nullptr.
    static frmNewJob* BuildThisJobFrom(frmMain& w, frmDispData& results, int row, const QString& caller);
    // The opened wizard filled in by hand: the site typed, the channel chosen,
    // the default layers; the job saved as jobs/<name>.fmj is built and opened.
    void BuildTypedJob(frmNewJob& wizard, const TypedSite& site);
    // The same up to the last page, nothing built.
    void FillTypedJob(frmNewJob& wizard, const TypedSite& site);
    // File > New Job and the same.
    void BuildTypedJob(frmMain& w, const TypedSite& site);
    // The wizard's last step: the job saved as `job`, built and opened.
    void BuildWizardJob(frmNewJob& wizard, const QString& job);

    // The radial picker answered OK, and the site-elevation dialog worked by
    // `press` (its buttons and fields), then what it shows kept in `heights`
    // and OK, which has to be enabled by then, pressed.
    void AnswerSiteElevation(std::function<void(frmHAAT&)> press = {});

    // Holds the user's folders: user, work, config, jobs.
    QTemporaryDir root;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<ScriptedDialogService> dialogs;
    // What the site-elevation dialog showed (AnswerSiteElevation).
    SiteHeights heights;

    QString path(const QString& rel) const;
    // The texts of the message boxes shown so far.
    QStringList Asked() const;
};

}  // namespace integration

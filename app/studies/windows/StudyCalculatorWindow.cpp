/*
 * Carries one interference study from the Calculate press to its displayed result, calling virtual
 * methods for whatever differs between study windows. cmdGo_Click checks and reads the stations,
 * plans on the calling thread, asks for a file, then hands the plan to the runner, whose
 * completion callback finishes the study and passes on its polygons. LoadAnalysis fills the same
 * labels from a saved file without running a grid. A derived constructor must call AddResults and
 * then AddButtons, since the runner is created last and takes the result labels. SetRunning and
 * the runner's own state together decide what the user may press or close.
 */
#include "app/studies/windows/StudyCalculatorWindow.h"

#include "app/contours/ContourStudies.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/studies/StudyRecords.h"
#include "app/studies/windows/StudyRunner.h"
#include "app/studies/windows/StudyWindowSupport.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace studywin {

namespace {

// Reads members by name, so the two station records need no common base, only the same field
// names. The channel comes from the caller and not from the record.
template <class Station>
TV6StudyStation LineOf(const Station& st, std::int16_t channel)
{
    TV6StudyStation l;
    l.ID = st.fac_callsign;
    l.Lat = st.lat;
    l.Lon = st.lon;
    l.AMSL = st.rcamsl;
    l.Pattern = st.Pattern;
    l.Rotation = st.ant_rotation;
    l.AntennaId = st.antenna_id;
    l.ERP = st.ERP;
    l.Chan = channel;
    return l;
}

}  // namespace

TV6StudyStation ContourStation(const FMStudyStation_Type& st, std::int16_t channel) { return LineOf(st, channel); }

TV6StudyStation ContourStation(const TV6Station_Type& st, std::int16_t channel) { return LineOf(st, channel); }

// Trimming is only for the test: a callsign of three spaces gives "User", while " AB " comes back
// with its spaces.
QString StationId(const QString& callsign)
{
    return callsign.trimmed().isEmpty() ? QStringLiteral("User") : callsign;
}

// Flat with a filled background, so that the palette's Button colour set by PaintSwatch shows as a
// plain patch.
QPushButton* ColourSwatch(QWidget* parent, const QString& name, int minWidth, int minHeight)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setMinimumSize(minWidth, minHeight);
    return b;
}

void PaintSwatch(QPushButton* swatch, std::int32_t vbColour)
{
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Button, VbToQColor(vbColour));
    swatch->setPalette(pal);
}

std::optional<std::int32_t> PickColour(std::int32_t current, QWidget* parent)
{
    const std::optional<QColor> c =
        CurrentDialogService().GetColor(QStringLiteral("Select Color"), VbToQColor(current), parent);
    // An empty result tells the caller to keep its current colour; an invalid colour counts as a
    // cancelled dialog.
    if (!c || !c->isValid())
        return std::nullopt;
    return QColorToVb(*c);
}

}  // namespace studywin

// The rule is held by reference, so it must outlive the window. The ID labels start as "User"
// because StationCallsign is pure virtual and cannot be called from here; ShowStations fills them
// once the derived object exists.
StudyCalculatorWindow::StudyCalculatorWindow(const studywin::CalculatorRule& rule, QWidget* parent)
    : QWidget(parent, Qt::Tool), rule_(rule)
{
    setObjectName(QString::fromLatin1(rule.formName));
    setWindowTitle(QString::fromLatin1(rule.title));
    top_ = new QVBoxLayout(this);

    // One frame a station: its ID and the button that edits it.
    QHBoxLayout* stationRow = rule.stationsSideBySide ? new QHBoxLayout : nullptr;
    const char* idNames[] = {"lblTVID", "lblFMID"};
    for (std::size_t i = 0; i < 2; ++i) {
        auto* frame = new QGroupBox(QString::fromLatin1(rule.stationFrames[i]), this);
        QBoxLayout* fl = stationRow ? static_cast<QBoxLayout*>(new QVBoxLayout(frame)) : new QHBoxLayout(frame);
        const QString caption = QString::fromLatin1(rule.editCaptions[i]);
        if (stationRow)
            edits_[i] = new QPushButton(caption, frame);
        auto* idFrame = new QGroupBox(QStringLiteral("ID:"), frame);
        auto* il = new QHBoxLayout(idFrame);
        ids_[i] = new QLabel(QStringLiteral("User"), idFrame);
        ids_[i]->setObjectName(QString::fromLatin1(idNames[i]));
        il->addWidget(ids_[i]);
        if (stationRow) {
            fl->addWidget(edits_[i]);
            fl->addWidget(idFrame);
            stationRow->addWidget(frame);
        } else {
            edits_[i] = new QPushButton(caption, frame);
            fl->addWidget(idFrame, 1);
            fl->addWidget(edits_[i]);
            top_->addWidget(frame);
        }
    }
    // The row layout has no owner until it is added here, after both frames are in it.
    if (stationRow)
        top_->addLayout(stationRow);
}

StudyCalculatorWindow::~StudyCalculatorWindow() = default;

void StudyCalculatorWindow::AddResults()
{
    auto* results = new QGroupBox(QStringLiteral("Results:"), this);
    auto* rl = new QFormLayout(results);
    lblPop = new QLabel(QStringLiteral("0"), results);
    lblArea = new QLabel(QStringLiteral("0"), results);
    lblStatus = new QLabel(results);
    rl->addRow(QStringLiteral("Population:"), lblPop);
    rl->addRow(QStringLiteral("Area:"), lblArea);
    rl->addRow(QStringLiteral("Status:"), lblStatus);
    top_->addWidget(results);
}

// Until this has run runner_ is null, and Running, cmdGo_Click and closeEvent all dereference it.
void StudyCalculatorWindow::AddButtons()
{
    auto* buttons = new QHBoxLayout;
    cmdGo[0] = new QPushButton(QStringLiteral("C&alculate"), this);
    cmdGo[1] = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdLoadFile = new QPushButton(QStringLiteral("Load File..."), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdGo[1]->setEnabled(false);
    goStack_ = studywin::StackOnOneSpot(this, cmdGo[0], cmdGo[1]);
    // The stack is a layout, so the row takes the widget that holds it.
    buttons->addWidget(goStack_->parentWidget());
    for (QPushButton* b : {cmdLoadFile, cmdClose})
        buttons->addWidget(b);
    top_->addLayout(buttons);

    runner_ = new StudyRunner(lblPop, lblArea, lblStatus, this);
    connect(cmdGo[0], &QPushButton::clicked, this, [this] { cmdGo_Click(0); });
    connect(cmdGo[1], &QPushButton::clicked, this, [this] { cmdGo_Click(1); });
    connect(cmdLoadFile, &QPushButton::clicked, this, &StudyCalculatorWindow::cmdLoadFile_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    for (int i = 0; i < 2; ++i)
        connect(edits_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { EditStation(i); });
}

bool StudyCalculatorWindow::Running() const { return runner_->Running(); }

void StudyCalculatorWindow::ShowStations()
{
    for (int i = 0; i < 2; ++i)
        ids_[static_cast<std::size_t>(i)]->setText(studywin::StationId(StationCallsign(i)));
}

// Calculate and Cancel are enabled in opposition and the live one is brought to the front.
// Disabling Close also stops Esc, which goes through that button.
void StudyCalculatorWindow::SetRunning(bool running)
{
    cmdGo[0]->setEnabled(!running);
    cmdGo[1]->setEnabled(running);
    goStack_->setCurrentWidget(cmdGo[running ? 1 : 0]);
    cmdClose->setEnabled(!running);
    cmdLoadFile->setEnabled(!running);
    for (QPushButton* b : edits_)
        b->setEnabled(!running);
}

void StudyCalculatorWindow::Trap(const char* procedure, const std::exception& e) const
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(rule_.formName) + ":" + procedure, show, e);
}

// Index 1 only asks the runner to cancel; the buttons come back later, when the callback sees the
// cancelled result. Any other index starts a study.
void StudyCalculatorWindow::cmdGo_Click(int index)
{
    if (index == 1) {
        runner_->Cancel();
        return;
    }
    if (runner_->Running())
        return;
    if (!StationsChosen()) {
        MsgBox(QString::fromLatin1(rule_.chooseStations), vbOKOnly | vbExclamation, windowTitle());
        return;
    }
    if (!ReadStudy())
        return;
    const QString resultsTitle = QString::fromLatin1(rule_.resultsTitle);
    lblStatus->setText(QStringLiteral("Working..."));
    lblPop->setText(QStringLiteral("0"));
    lblArea->setText(QStringLiteral("0"));
    // Set before planning, so each exit from here until the runner takes over must call
    // SetRunning(false) itself.
    SetRunning(true);
    try {
        const StudyInputs in = Inputs();
        const std::optional<StudyPlan> plan = Plan(in);
        if (!plan) {
            SetRunning(false);
            lblStatus->setText(QString());
            MsgBox(QString::fromLatin1(rule_.noInterference), rule_.noInterferenceButtons,
                   rule_.noInterferenceTitle ? QString::fromLatin1(rule_.noInterferenceTitle) : Globals().AppTitle);
            return;
        }
        // The study box is drawn where it lies: a study leaves the job's
        // view (its centre, scale and station table) as it found it.
        studywin::RefreshMap();
        // Asked only once a plan exists, so a study without interference never asks for a file
        // name.
        const QString path = studywin::SaveAnalysisPath(this);
        if (path.isEmpty()) {
            SetRunning(false);
            lblStatus->setText(QStringLiteral("Calculation Canceled"));
            return;
        }
        Starting(*plan);
        // The path, inputs and title are captured by value because the callback can run after this
        // method's locals are gone. It changes widgets, so it has to run on the UI thread.
        runner_->Start(*plan, in, [this, path, in, resultsTitle](const StudyPlan& p, const GridResult& r) {
            // A cancelled grid skips FinishStudy and TakePolygons, so no analysis file is written
            // from it.
            if (r.cancelled) {
                lblStatus->setText(QStringLiteral("Calculation Canceled"));
                SetRunning(false);
                return;
            }
            // The outer try does not cover a callback that runs after cmdGo_Click has returned, so
            // failures while finishing are caught here.
            try {
                // Tests the first character, so the rule's text may be "" but not null, unlike
                // noInterferenceTitle.
                if (*rule_.tracingStatus)
                    lblStatus->setText(QString::fromLatin1(rule_.tracingStatus));
                const StudyOutputs out = FinishStudy(p, r, path, in, GeoCalc::Instance());
                TakePolygons(out);
                lblPop->setText(PopText(out.popCount));
                lblArea->setText(AreaText(out.area_km2));
                lblStatus->setText(QStringLiteral("Calculation Complete"));
                studywin::RefreshMap();
            } catch (const StudyError& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                MsgBox(QString::fromStdString(e.what()), vbInformation, resultsTitle);
            } catch (const std::exception& e) {
                lblStatus->setText(QStringLiteral("Calculation Failed"));
                bool show = true;
                modErrorTrap::ErrTrap(rule_.finishTrap, show, e);
            }
            // Reached after success and after either catch, so the buttons always return.
            SetRunning(false);
        });
    } catch (const StudyError& e) {
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        MsgBox(QString::fromStdString(e.what()), vbInformation, resultsTitle);
    } catch (const std::exception& e) {
        // A value outside its permitted range, such as an antenna at 8000 m against the 7000 m
        // limit, arrives here as std::out_of_range.
        SetRunning(false);
        lblStatus->setText(QStringLiteral("Calculation Failed"));
        Trap("cmdGo_Click:1", e);
    }
}

// Reading and tracing both finish before any label or polygon changes, so a file that fails leaves
// the earlier results showing.
bool StudyCalculatorWindow::LoadAnalysis(const QString& path)
{
    AnalysisFile f;
    std::vector<TracedRegion> regions;
    try {
        f = ReadAnalysisFile(path, rule_.kind);
        regions = TraceRegions(f.grid, f.South, f.West, f.CellSize, GeoCalc::Instance());
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Error Reading Analysis File!"), vbInformation, QStringLiteral("File Error:"));
        return false;
    }
    // The count stored in the file is used only when no census is in use; otherwise people are
    // counted again from the traced outlines, and the figure can differ from the stored one. The
    // area is taken from the file as it stands.
    lblPop->setText(PopText(ZonePopulation(regions, f.PopCount)));
    lblArea->setText(AreaText(f.AreaKm2));
    TakeAnalysis(f, regions);
    studywin::RefreshMap();
    return true;
}

void StudyCalculatorWindow::cmdLoadFile_Click()
{
    const QString path =
        studywin::ReadAnalysisPath(this, QString::fromLatin1(rule_.formName) + QStringLiteral("/cmdLoadFile_Click"));
    if (!path.isEmpty())
        LoadAnalysis(path);
}

// A close request during a grid is refused, not turned into a cancel. Closing runs only once the
// close is going ahead.
void StudyCalculatorWindow::closeEvent(QCloseEvent* e)
{
    if (runner_->Running()) {
        e->ignore();
        return;
    }
    Closing();
    QWidget::closeEvent(e);
}

void StudyCalculatorWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Clicking the button sends Esc through closeEvent as well. With Close disabled the key is
        // still consumed here and does not reach the base class.
        if (cmdClose->isEnabled())
            cmdClose->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

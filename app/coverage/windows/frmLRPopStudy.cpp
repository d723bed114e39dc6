/*
 * Asks for one or two stations and writes a text report of the people a Longley-Rice study counts
 * in the census blocks around them. The constructor builds the boxes and declares their ranges,
 * BoxesRead checks what was typed, and cmdOK_Click asks for a report path only after that.
 * RunStudy then checks the stations, reads their antenna patterns, fetches the blocks of the study
 * box and hands LRSpecialPopCount the functions it calls for heights, people and progress. These
 * steps depend on each other's results, so their order matters.
 */
#include "app/coverage/windows/frmLRPopStudy.h"

#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/coverage/modCensus.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/itm/itm.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

#include <exception>

namespace {

// The caption shown and the terrain code kept as the item's data. TerrainCode reads the data, not
// the row, so rows can be reordered freely as long as the preset row in the constructor follows.
const std::pair<const char*, int> kTerrain[] = {
    {"1-second terrain", 9}, {"3-second terrain", 2}, {"GLOBE 30-second terrain", 1}, {"FCC 30-second terrain", 3}};

}  // namespace

frmLRPopStudy::frmLRPopStudy(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmLRPopStudy"));
    setWindowTitle(QStringLiteral("Longley Rice Census Block Study"));
    auto* top = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    // Both stations get the same boxes with the same object names; only the radio buttons carry
    // the station number in theirs (AntOpt1_0, AntOpt2_0). A search by name for another box has to
    // start from the station's group box.
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(i == 0 ? QStringLiteral("Station 1") : QStringLiteral("Station 2"), this);
        auto* form = new QFormLayout(box);
        StationControls& c = sta[static_cast<std::size_t>(i)];
        // Takes the pointer by reference, so the new box is stored in the station's controls as
        // well as added to the form.
        auto edit = [&](QLineEdit*& e, const char* label, const char* name) {
            e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(name));
            form->addRow(QString::fromLatin1(label), e);
        };
        if (i == 1) {
            ckEnable2 = new QCheckBox(QStringLiteral("Second station"), box);
            ckEnable2->setObjectName(QStringLiteral("ckEnable2"));
            form->addRow(ckEnable2);
        }
        edit(c.tbxID, "Station ID", "tbxID");
        edit(c.tbxRadius, "Study Radius (km)", "tbxRadius");
        c.Site = new QVXLatLon(box);
        c.Site->setObjectName(QStringLiteral("Site"));
        c.Site->setResolution(QVXLatLon::Deg);
        c.Site->setDatum(Datum::NAD83);
        c.Site->Clear();
        form->addRow(QStringLiteral("Site"), c.Site);
        edit(c.tbxAntHt, "Antenna Height (meters AMSL)", "tbxAntHt");
        edit(c.tbxERP, "ERP (kW)", "tbxERP");
        edit(c.tbxFreq, "Frequency (MHz)", "tbxFreq");
        c.tbxFreq->setText(QStringLiteral("92.1"));
        auto* antGroup = new QButtonGroup(box);
        const char* antCaptions[3] = {"Omnidirectional Antenna", "FCC Antenna Pattern Number", "Antenna Pattern File"};
        for (int k = 0; k < 3; ++k) {
            c.AntOpt[static_cast<std::size_t>(k)] = new QRadioButton(QString::fromLatin1(antCaptions[k]), box);
            c.AntOpt[static_cast<std::size_t>(k)]->setObjectName(
                QStringLiteral("AntOpt%1_%2").arg(i + 1).arg(k));
            // The id k equals the index in AntOpt: 0 omnidirectional, 1 pattern number, 2 pattern
            // file. The enabling below, Entries and BoxesRead all rely on these positions.
            antGroup->addButton(c.AntOpt[static_cast<std::size_t>(k)], k);
        }
        c.AntOpt[0]->setChecked(true);
        form->addRow(c.AntOpt[0]);
        c.tbxAntNo = new QLineEdit(box);
        c.tbxAntNo->setObjectName(QStringLiteral("tbxAntNo"));
        form->addRow(c.AntOpt[1], c.tbxAntNo);
        c.tbxAPF = new QLineEdit(box);
        c.tbxAPF->setObjectName(QStringLiteral("tbxAPF"));
        c.cmdBrowse = new QPushButton(QStringLiteral("Browse"), box);
        c.cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
        auto* apfRow = new QHBoxLayout;
        apfRow->addWidget(c.tbxAPF);
        apfRow->addWidget(c.cmdBrowse);
        form->addRow(c.AntOpt[2], apfRow);
        // The index is captured by value, since the click comes long after the loop variable is
        // gone.
        connect(c.cmdBrowse, &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
        if (i == 0) {
            cbTerrain = new QComboBox(box);
            cbTerrain->setObjectName(QStringLiteral("cbTerrain"));
            for (const auto& [name, code] : kTerrain)
                cbTerrain->addItem(QString::fromLatin1(name), code);
            // Row 1 is the 3-second terrain, code 2.
            cbTerrain->setCurrentIndex(1);
            form->addRow(QStringLiteral("Terrain Data Source"), cbTerrain);
        }
        // What the study takes (the entries' own checks hold the same): a
        // radius within which the census blocks are studied, an antenna from the lowest ground to the
        // highest towers on it, a power above 0 up to the largest UHF ERP,
        // the Longley-Rice model's frequencies, any pattern number the
        // pattern file can hold.
        const QString which = QStringLiteral("Station %1: ").arg(i + 1);
        numberbox::Declare(c.tbxRadius, which + QStringLiteral("Study Radius (km)"), modLRPopStudy::kRadius_km);
        c.Site->DeclareBoxes(QStringLiteral("Station %1").arg(i + 1));
        numberbox::Declare(c.tbxAntHt, which + QStringLiteral("Antenna Height (meters AMSL)"), modLRPopStudy::kAntennaAmsl_m);
        numberbox::Declare(c.tbxERP, which + QStringLiteral("ERP (kW)"), modLRPopStudy::kErp_kW);
        numberbox::Declare(c.tbxFreq, which + QStringLiteral("Frequency (MHz)"), itm::kFrequency_MHz);
        numberbox::Declare(c.tbxAntNo, which + QStringLiteral("FCC Antenna Pattern Number"), modLRPopStudy::kPatternNumber);
        frames->addWidget(box);
    }
    top->addLayout(frames);
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    top->addWidget(lbMessage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    top->addLayout(buttons);

    // The second station's boxes while it is ticked; the pattern number and
    // the pattern file while their choice is made, as the study reads them
    // only then.
    auto enable = [this] {
        // Works out every box from the present ticks instead of from what changed, so it can run
        // at any time and as often as wanted. Station 1 is on whatever the tick box says.
        for (int i = 0; i < 2; ++i) {
            const StationControls& c = sta[static_cast<std::size_t>(i)];
            const bool on = i == 0 || ckEnable2->isChecked();
            for (QLineEdit* e : {c.tbxID, c.tbxRadius, c.tbxAntHt, c.tbxERP, c.tbxFreq})
                e->setEnabled(on);
            c.Site->setEnabled(on);
            c.tbxAntNo->setEnabled(on && c.AntOpt[1]->isChecked());
            c.tbxAPF->setEnabled(on && c.AntOpt[2]->isChecked());
            c.cmdBrowse->setEnabled(on && c.AntOpt[2]->isChecked());
        }
    };
    // Run once by hand, because no toggled signal has been connected yet and the boxes would
    // otherwise start out all enabled. It needs both stations' controls, so it comes after the
    // loop.
    enable();
    connect(ckEnable2, &QCheckBox::toggled, this, enable);
    // A change of choice toggles two buttons, the one left and the one taken, so enable runs
    // twice; the second run leaves the final state.
    for (const StationControls& c : sta)
        for (QRadioButton* b : c.AntOpt)
            connect(b, &QRadioButton::toggled, this, enable);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

int frmLRPopStudy::TerrainCode() const { return cbTerrain->currentData().toInt(); }

// Hands over the texts as typed, for CheckStation to turn into values. The antenna choice travels
// as two flags: when omni and fromFile are both false, the pattern number was chosen.
modLRPopStudy::StationEntries frmLRPopStudy::Entries(int i) const
{
    const StationControls& c = sta[static_cast<std::size_t>(i)];
    modLRPopStudy::StationEntries e;
    e.id = c.tbxID->text();
    e.radius_km = c.tbxRadius->text();
    e.site = c.Site->Place();
    e.antHeightAmsl_m = c.tbxAntHt->text();
    e.erp_kW = c.tbxERP->text();
    e.freq_MHz = c.tbxFreq->text();
    e.patternNo = c.tbxAntNo->text();
    e.patternFile = c.tbxAPF->text();
    e.omni = c.AntOpt[0]->isChecked();
    e.fromFile = c.AntOpt[2]->isChecked();
    return e;
}

void frmLRPopStudy::cmdBrowse_Click(int station)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Select Antenna Pattern File");
    o.filter = QStringLiteral("qvX Pattern File (*.apf)|*.apf");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    // A cancelled dialog or a blank path leaves the file already entered as it was.
    if (path && !path->trimmed().isEmpty())
        sta[static_cast<std::size_t>(station)].tbxAPF->setText(*path);
}

// Returns true when each box the study will read holds an accepted value. It looks only at station
// 1 and, when ticked, station 2, so leftovers in a disabled station do not stop the study.
bool frmLRPopStudy::BoxesRead()
{
    QList<QLineEdit*> boxes;
    for (int i = 0; i < (ckEnable2->isChecked() ? 2 : 1); ++i) {
        const StationControls& c = sta[static_cast<std::size_t>(i)];
        boxes << c.tbxRadius << c.tbxAntHt << c.tbxERP << c.tbxFreq;
        // The pattern number counts only while its choice is made; otherwise an unused empty box
        // would be asked for.
        if (c.AntOpt[1]->isChecked())
            boxes << c.tbxAntNo;
    }
    // A number typed wrong is told before the boxes not filled yet, and
    // those all in one message, so that a window filled from the top is not
    // refused box by box.
    QList<QLineEdit*> empty;
    // Empty boxes are gathered and the loop goes on, while the first filled box that cannot be
    // read ends the check at once.
    for (QLineEdit* e : boxes) {
        if (e->text().trimmed().isEmpty())
            empty << e;
        else if (!numberbox::Read(e))
            return false;
    }
    // Each site read whole: a part refused is told by its box; a site not typed is two of the
    // empty boxes.
    for (int i = 0; i < (ckEnable2->isChecked() ? 2 : 1); ++i) {
        QVXLatLon* site = sta[static_cast<std::size_t>(i)].Site;
        const QVXLatLon::PlaceReading r = site->ReadPlace();
        if (r.kind == QVXLatLon::PlaceReading::Kind::Refused)
            return false;
        // A site left empty adds its two degree boxes, so it takes part in the common message and
        // can receive the focus.
        if (r.kind == QVXLatLon::PlaceReading::Kind::Empty)
            empty << site->txtLatD << site->txtLonD;
    }
    // A single empty box goes through its own reader, whose answer is the result; two or more
    // share the message below.
    if (empty.size() == 1)
        return numberbox::Read(empty.front()).has_value();
    if (empty.isEmpty())
        return true;
    QStringList names;
    // The names come from the declarations made in the constructor. The result is used without a
    // test, so a box added to this check must be declared there too.
    for (QLineEdit* e : empty)
        names << numberbox::DeclaredOf(e)->boxName;
    MsgBox(QStringLiteral("Enter a number in each empty box: %1.").arg(names.join(QStringLiteral("; "))),
           vbOKOnly | vbExclamation, windowTitle());
    // The list runs in the order of the checks, number boxes before sites, so the focus goes to
    // the first one named in the message.
    empty.front()->setFocus(Qt::OtherFocusReason);
    return false;
}

void frmLRPopStudy::cmdOK_Click()
{
    // Refused before the report file is asked for.
    if (!BoxesRead())
        return;
    FileDialogOptions o;
    o.title = QStringLiteral("Save to Text File");
    o.filter = QStringLiteral("Text Files (*.txt)|*.txt");
    o.defaultSuffix = QStringLiteral("txt");
    o.parent = this;
    const auto path = CurrentDialogService().GetSaveFileName(o);
    if (!path || path->trimmed().isEmpty())
        return;
    RunStudy(*path);
}

// Runs the whole study inside this call and returns true once the final report is written. It
// returns false when an entry, a pattern, the census data or the study itself stops it.
bool frmLRPopStudy::RunStudy(const QString& reportPath)
{
    using namespace modLRPopStudy;
    const std::int16_t code = static_cast<std::int16_t>(TerrainCode());
    // The study reads every point through one reader: the terrain folders are looked at once
    // for the study, not once per point of its paths.
    const RasterGrid* reader = modPropagation::TerrainReaderFor(code);
    // Without a reader for the chosen terrain each point gives kNoData instead of a height. Reader
    // and code are captured by value, as this function is copied on into in.profile.
    const GroundFn ground = [reader, code](double lat, double lon) {
        return reader ? modPropagation::GetAMSL(*reader, lat, lon, code) : modPropagation::kNoData;
    };
    // Read here as well as in cmdOK_Click, so the study does not depend on its caller having
    // checked the boxes.
    if (!BoxesRead())
        return false;
    StudyInputs in;
    std::optional<CheckedStation> c1, c2;
    try {
        // CheckStation refuses an entry by throwing std::invalid_argument, whose text is shown to
        // the user. Other kinds of exception are not caught here. c2 stays empty without a second
        // station, and the code below tests it for that.
        c1 = CheckStation(Entries(0), ground, QStringLiteral("Station 1"));
        if (ckEnable2->isChecked())
            c2 = CheckStation(Entries(1), ground, QStringLiteral("Station 2"));
    } catch (const std::invalid_argument& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, windowTitle());
        return false;
    }
    // The pattern database named in the settings is used; a blank setting means fcc.pat in the
    // data folder.
    const QString patterns = [] {
        const QString set = SettingsStore::instance()
                                .GetSetting(Globals().AppTitle, QStringLiteral("Contour"),
                                            QStringLiteral("Con_PatternDatabase"), QString())
                                .trimmed();
        return set.isEmpty() ? QDir(Globals().DataFolder).filePath(QStringLiteral("fcc.pat")) : set;
    }();
    // An ".apf" file holds one pattern, kept as number 0.
    auto withPattern = [&](CheckedStation& c) {
        // Three cases: a file is read as pattern 0, a number from 1 up is looked up in the
        // database, and with neither the pattern stays as CheckStation left it.
        if (!c.patternFile.isEmpty()) {
            // Another file read as number 0 would give an omnidirectional pattern unnoticed.
            if (!antpat::IsApfFile(c.patternFile))
                return false;
            modPropagation::GetAntPat(c.patternFile, 0, c.station.pattern);
        }
        else if (c.patternNo >= 1)
            modPropagation::GetAntPat(patterns, c.patternNo, c.station.pattern);
        // A first value below 0 marks a pattern that was not found or could not be read, which is
        // how the loop below learns of it.
        return c.station.pattern[0] >= 0;
    };
    // The second entry is null without a second station and is passed over. withPattern works
    // through the pointer, so the patterns land in c1 and c2 themselves.
    for (CheckedStation* c : {&*c1, c2 ? &*c2 : nullptr}) {
        if (!c || withPattern(*c))
            continue;
        MsgBox(c->patternFile.isEmpty()
                   ? QStringLiteral("The antenna pattern number is not in the pattern file ") + patterns +
                         QStringLiteral(".")
                   : QStringLiteral("No antenna pattern can be read from ") + c->patternFile + QStringLiteral("."),
               vbOKOnly + vbExclamation, windowTitle());
        return false;
    }
    // Copied only now that the patterns are filled in; an earlier copy would take the stations
    // into the study without them.
    in.st1 = c1->station;
    if (c2)
        in.st2 = c2->station;
    const Box box = StudyBox(*c1, c2);
    try {
        in.blocks = modCensus::GetCBlocksFromBox(box.north, box.south, box.east, box.west);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, windowTitle());
        return false;
    }
    // Ends before the report is first written, so an existing file at the chosen path keeps its
    // contents.
    if (in.blocks.empty()) {
        MsgBox(QStringLiteral("No census blocks lie in the study area (or no census data is installed)."),
               vbOKOnly + vbInformation, windowTitle());
        return false;
    }
    // Looks up one block at a time. A block without a record, or census data that is not ready,
    // counts as 0 people and does not stop the study.
    in.people = [](const CensusBlock_Type& b) {
        const auto r = modCensus::GetP1Data({b});
        return r.ready && !r.records.empty() ? static_cast<int>(r.records.front().TotalPop) : 0;
    };
    // Gives n ground heights evenly spaced from the first point to the second, both ends included.
    // Latitude and longitude are each interpolated in a straight line: with n = 5 the heights lie
    // at 0, 0.25, 0.5, 0.75 and 1 of the way.
    in.profile = [ground](double lat1, double lon1, double lat2, double lon2, int n) {
        std::vector<float> h(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // A single point lies at the start; the test keeps n - 1 = 0 from being a divisor.
            const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
            h[static_cast<std::size_t>(i)] = ground(lat1 + t * (lat2 - lat1), lon1 + t * (lon2 - lon1));
        }
        return h;
    };
    // With the second station off, its ID is taken as typed, and the flag passed to ReportLines
    // tells that it was not studied.
    const QString id2 = c2 ? c2->station.id : sta[1].tbxID->text();
    const QTime start = QTime::currentTime();
    // Writes the whole report anew from the counts so far, so each call replaces the file of the
    // one before. The lines are returned for the message label to show the same text.
    auto write = [&](const Counts& counts) {
        const QStringList lines = ReportLines(in.st1.id, id2, c2.has_value(), counts);
        FileTools::WriteFileAtomic(reportPath, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return lines;
    };
    in.afterBlock = [&](std::size_t i, std::size_t count, const Counts& counts) {
        // Blocks 0, 10, 20 and so on refresh the file and the label, which then reads 1, 11, 21 of
        // the count. If the study stops early, the file holds the counts of the last refresh.
        if (i % 10 == 0) {
            const QStringList lines = write(counts);
            lbMessage->setText(QStringLiteral("%1 of %2 Data Points Processed.\nStart Time: %3\n\n%4")
                                   .arg(i + 1)
                                   .arg(count)
                                   .arg(start.toString(QStringLiteral("hh:mm:ss")), lines.join(QLatin1Char('\n'))));
        }
        // Called after each block, not only each tenth, so the label is painted and the window
        // responds while the study is still inside this function.
        QCoreApplication::processEvents();
    };
    try {
        const StudyResult r = LRSpecialPopCount(in);
        // The last refresh may be up to nine blocks behind, so the final counts are written once
        // more. A failure to write is reported by the same handler as a failure of the study.
        const QStringList lines = write(r.counts);
        lbMessage->setText(QStringLiteral("%1 blocks studied, %2 paths the terrain could not give.\n\n%3")
                               .arg(r.blocksStudied)
                               .arg(r.blocksSkipped)
                               .arg(lines.join(QLatin1Char('\n'))));
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, windowTitle());
        return false;
    }
    return true;
}

void frmLRPopStudy::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes the window; with a modifier held it goes to QWidget like the
    // other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Turns what the user enters into one AMSearchRequest and hands it to whatever function is set in
 * ResultsHook; no query is run here. The chosen radio button sets searchMode_, and that mode
 * decides which inputs IsAMDataPresent demands and which fields Simple_AMSearch fills. Edits to
 * the boxes or the coordinates lead back to IsAMDataPresent, which stores the trimmed texts in
 * members and enables Search. The Search button and the Enter key both end in Simple_AMSearch,
 * which evaluates again first because it takes the texts from those members. Cancel and an
 * accepted search only hide the dialog, while closing it saves its position and deletes it.
 */
#include "app/dbeditor/frmSrchBasicAM.h"

#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/modDbState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>


namespace {

// One key for the object name, the stored window position and the form list. Restore and save must
// use the same key, or the saved position is not found again.
const char* kSrchFormName = "frmSrchBasicAM";

// One row of the hours list: the text shown, the LIKE pattern that goes into the filter, and
// whether the row starts checked. List1 is filled in the order of kHours, so a row number in the
// list is also an index into the table.
struct HoursEntry {
    const char* text;
    const char* code;
    bool selected;
};
// "Undefined" is a LIKE pattern: any one character that is none of the codes.
const HoursEntry kHours[] = {{"Critical", "C", false},           {"Daytime", "D", true},
                             {"Canadian Restricted", "R", false}, {"Unlimited", "U", true},
                             {"Presunrise", "P", false},          {"Nighttime", "N", true},
                             {"Undefined", "[^CDRUPN]", false}};

// The number boxes' captions as their refusals name them.
const QString kRangeBoxName = QStringLiteral("Distance from Reference Point (km)");
const QString kFreqBoxName = QStringLiteral("Frequency (kHz)");
const QString kFacIDBoxName = QStringLiteral("Facility ID");

}  // namespace

// Makes a text fit to stand between single quotes in SQL: O'Brien becomes O''Brien. Apply it once
// only, since a second pass would double the quotes again; IsAMDataPresent does it, so the
// request's texts arrive already doubled.
QString frmSrchBasicAM::specialChar(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

// The separator closes one quoted pattern and opens the next, so D and U give " hours_operation
// LIKE 'D' OR hours_operation LIKE 'U'". The result has no parentheres of its own; joined to other
// conditions with AND it needs them, because AND binds tighter than OR. An empty list still yields
// one LIKE test with nothing between the quotes, so the callers check NoHoursSelected first.
QString frmSrchBasicAM::HoursFilter(const std::vector<QString>& codes)
{
    QStringList parts;
    for (const QString& c : codes)
        parts << c;
    return QStringLiteral(" hours_operation LIKE '") + parts.join(QStringLiteral("' OR hours_operation LIKE '")) +
           QLatin1Char('\'');
}

// Each pair becomes "[caption] type, ", and the three id columns close the list. The trailing
// comma is therefore always followed by a column, and with no pairs at all the result is still a
// valid list of the three ids.
QString frmSrchBasicAM::ColumnList(const std::vector<std::pair<QString, QString>>& columns)
{
    QString out;
    for (const auto& [caption, type] : columns)
        out += QLatin1Char('[') + caption + QStringLiteral("] ") + type + QStringLiteral(", ");
    return out + QStringLiteral(" facility_id int, application_id int, ant_sys_id int ");
}

QString frmSrchBasicAM::FacilityQuery(long long facilityId)
{
    // %1 writes plain digits whatever the locale; %L1 could put group separators into the SQL.
    return QStringLiteral("SELECT DISTINCT facility_id FROM application WHERE facility_id = %1").arg(facilityId);
}

const char* frmSrchBasicAM::HoursCode(int entry)
{
    // The 7 is the number of rows in kHours and must change with it. An entry outside the table
    // gives an empty text rather than a null pointer, so the result can go straight into a
    // QString.
    return entry >= 0 && entry < 7 ? kHours[entry].code : "";
}

std::function<void(const AMSearchRequest&)>& frmSrchBasicAM::ResultsHook()
{
    // A static inside the function is built at the first call, so the hook can be set from other
    // start-up code without depending on initialisation order. The caller assigns through the
    // returned reference, and the one hook serves every instance of the dialog.
    static std::function<void(const AMSearchRequest&)> hook;
    return hook;
}

std::function<std::vector<std::pair<QString, QString>>()>& frmSrchBasicAM::ColumnsHook()
{
    static std::function<std::vector<std::pair<QString, QString>>()> hook;
    return hook;
}

frmSrchBasicAM::frmSrchBasicAM(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kSrchFormName));
    setWindowTitle(QStringLiteral("Basic Database Search"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* options = new QVBoxLayout;
    auto* frames = new QVBoxLayout;
    body->addLayout(options);
    body->addLayout(frames, 1);
    outer->addLayout(body);

    frByLoc = new QGroupBox(QStringLiteral("Search By Location:"), this);
    {
        auto* h = new QHBoxLayout(frByLoc);
        QVXLatLon1 = new QVXLatLon(frByLoc);
        QVXLatLon1->setResolution(QVXLatLon::DegMinSec);
        // The search compares the place with the AM tables' sites as the FCC gives them.
        QVXLatLon1->setDatum(Datum::NAD27);
        h->addWidget(QVXLatLon1);
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(QStringLiteral("Distance from Reference Point:"), frByLoc));
        auto* r = new QHBoxLayout;
        tbxRange = new QLineEdit(QStringLiteral("1"), frByLoc);
        tbxRange->setAlignment(Qt::AlignCenter);
        // The same name and range are passed again to numberbox::Read at Search. Change both calls
        // together, or the box is declared with one limit and read with another.
        numberbox::Declare(tbxRange, kRangeBoxName, kSearchDistance_km);
        r->addWidget(tbxRange);
        r->addWidget(new QLabel(QStringLiteral("km"), frByLoc));
        v->addLayout(r);
        h->addLayout(v);
    }
    frByFID = new QGroupBox(QStringLiteral("Search by Facility ID:"), this);
    {
        auto* h = new QHBoxLayout(frByFID);
        h->addWidget(new QLabel(QStringLiteral("Facility ID:"), frByFID));
        tbxFacID = new QLineEdit(frByFID);
        numberbox::Declare(tbxFacID, kFacIDBoxName, kFacilityIds);
        h->addWidget(tbxFacID);
        h->addStretch(1);
    }
    frByInf = new QGroupBox(QStringLiteral("Search By Station Information:"), this);
    {
        auto* g = new QGridLayout(frByInf);
        CallSign = new QLineEdit(frByInf);
        // The frequency box keeps every key and paste as given: its text is read whole at Search.
        tbxFreq = new QLineEdit(frByInf);
        numberbox::Declare(tbxFreq, kFreqBoxName, kAMBand_kHz);
        Owner = new QLineEdit(frByInf);
        City = new QLineEdit(frByInf);
        State = new QLineEdit(frByInf);
        g->addWidget(new QLabel(QStringLiteral("Callsign"), frByInf), 0, 0);
        g->addWidget(CallSign, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Frequency (kHz):"), frByInf), 0, 2);
        g->addWidget(tbxFreq, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Owner"), frByInf), 1, 0);
        g->addWidget(Owner, 1, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("City"), frByInf), 2, 0);
        g->addWidget(City, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("State"), frByInf), 2, 2);
        g->addWidget(State, 2, 3);
        g->addWidget(new QLabel(QStringLiteral("Hours Op"), frByInf), 3, 0, Qt::AlignTop);
        List1 = new QListWidget(frByInf);
        g->addWidget(List1, 3, 1);
    }
    // The buttons stand outside the frames, so they stay usable whichever
    // frame is chosen.
    cmdButton[2] = new QPushButton(QStringLiteral("Search"), this);
    cmdButton[1] = new QPushButton(QStringLiteral("Clear Fields"), this);
    cmdButton[0] = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a box that
    // eventFilter does not watch would then press one of them.
    for (QPushButton* b : cmdButton)
        b->setAutoDefault(false);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (int i : {2, 1, 0})
        buttonRow->addWidget(cmdButton[i]);
    for (QGroupBox* f : {frByLoc, frByFID, frByInf}) {
        frames->addWidget(f);
        auto* o = new QRadioButton(this);
        // The layout's count before the button is added serves as the index: 0 for location, 1 for
        // facility ID, 2 for station information. The order of the frames in this loop thus fixes
        // the meaning of searchMode_, and optPick_Click and Simple_AMSearch rely on it.
        optPick[options->count()] = o;
        options->addWidget(o, 1);
    }
    outer->addLayout(buttonRow);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    for (const auto& e : kHours) {
        auto* item = new QListWidgetItem(QString::fromLatin1(e.text), List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.selected ? Qt::Checked : Qt::Unchecked);
    }
    // Each entry is read whole, however narrow the window opens: the list is
    // never narrower than its longest entry with its check box.
    List1->setMinimumWidth(List1->sizeHintForColumn(0) + 2 * List1->frameWidth() +
                           List1->verticalScrollBar()->sizeHint().width());

    for (int i = 0; i < 3; ++i)
        connect(optPick[i], &QRadioButton::clicked, this, [this, i] { optPick_Click(i); });
    connect(cmdButton[0], &QPushButton::clicked, this, &QWidget::hide);
    connect(cmdButton[1], &QPushButton::clicked, this, [this] { Clear_Fields(); });
    connect(cmdButton[2], &QPushButton::clicked, this, [this] { SearchClicked(); });
    for (QLineEdit* e : {CallSign, Owner, City, State, tbxFreq, tbxFacID, tbxRange})
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& t) {
            if (!t.isEmpty() && t.trimmed().isEmpty()) {
                e->clear();  // a box of blanks is empty; its own change evaluates
                return;
            }
            IsAMDataPresent();
        });
    // A change of either coordinate counts as a place having been given. The flag is needed
    // because 0, 0 is also what Clear Fields leaves behind, so the values alone cannot tell a
    // chosen place from none.
    auto located = [this] {
        locationSet_ = true;
        IsAMDataPresent();
    };
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, located);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, located);
    for (QObject* o : {static_cast<QObject*>(CallSign), static_cast<QObject*>(Owner), static_cast<QObject*>(City),
                       static_cast<QObject*>(State), static_cast<QObject*>(tbxFreq)})
        o->installEventFilter(this);
    for (QPushButton* b : cmdButton)
        b->installEventFilter(this);

    modUtilForm::RestoreFormPosn(this, kSrchFormName, false);
    modUtilForm::UpdateFormList(kSrchFormName, "load");
    // setChecked does not emit clicked, so the slot is called by hand to enable the right frame
    // and make the first evaluation.
    optPick[2]->setChecked(true);
    optPick_Click(2);
}

frmSrchBasicAM::~frmSrchBasicAM()
{
    // Covers a dialog destroyed without having been closed, for instance along with its parent.
    // The flag keeps "unload" to one report for each "load", whichever of the destructor and
    // closeEvent comes first.
    if (!unloaded_) {
        unloaded_ = true;
        modUtilForm::UpdateFormList(kSrchFormName, "unload");
    }
}

void frmSrchBasicAM::closeEvent(QCloseEvent* e)
{
    if (!unloaded_) {
        unloaded_ = true;
        modUtilForm::SaveFormPosn(this, kSrchFormName, false);
        modUtilForm::UpdateFormList(kSrchFormName, "unload");
    }
    // Qt looks at this attribute after the close event has been accepted, so setting it here is
    // early enough. A pointer to the dialog must not be used after a close; after a mere hide it
    // stays valid with its fields as they were.
    setAttribute(Qt::WA_DeleteOnClose);
    e->accept();
}

// More than a test: it refreshes the stored texts, the status bar and the enabled state of the
// controls. Simple_AMSearch depends on the first of these for owner, call sign, city and state.
// freqText_ and facId_ serve only to tell whether anything was typed; the numbers are read from
// the boxes at Search.
bool frmSrchBasicAM::IsAMDataPresent()
{
    call_ = specialChar(CallSign->text().trimmed());
    city_ = specialChar(City->text().trimmed());
    state_ = specialChar(State->text().trimmed());
    owner_ = specialChar(Owner->text().trimmed());
    freqText_ = tbxFreq->text().trimmed();
    facId_ = tbxFacID->text().trimmed();

    const QString db = DbState().gAMWorkDBPath;
    const bool present = !db.isEmpty() && QFileInfo(db).isFile();
    bool can = false;
    if (present) {
        switch (searchMode_) {
        case 0:
            can = locationSet_;
            break;
        // A number box is not judged as it is typed ("5" on the way to "530"): any text in it lets
        // Search read it, and take it or refuse it by name.
        case 1:
            can = !facId_.isEmpty();
            break;
        default:
            can = !freqText_.isEmpty() || !city_.isEmpty() || !state_.isEmpty() || !owner_.isEmpty() || !call_.isEmpty();
            break;
        }
    }
    if (can)
        StatusBar1->showMessage(QStringLiteral("Searching: ") + QFileInfo(DbState().gAMDBPath).fileName());
    else if (!present)
        StatusBar1->showMessage(QStringLiteral("No Current Database"));
    cmdButton[2]->setEnabled(can);
    cmdButton[1]->setEnabled(present);
    // Enabling a box inside a disabled frame has no visible effect until the frame is enabled, so
    // this does not undo the choice made in optPick_Click.
    for (QLineEdit* e : {CallSign, City, State, Owner, tbxFreq})
        e->setEnabled(present);
    return can;
}

void frmSrchBasicAM::optPick_Click(int index)
{
    frByLoc->setEnabled(index == 0);
    frByFID->setEnabled(index == 1);
    frByInf->setEnabled(index == 2);
    // The mode must be stored before the evaluation, which judges the inputs by it.
    searchMode_ = index;
    IsAMDataPresent();
}

void frmSrchBasicAM::Clear_Fields()
{
    for (QLineEdit* e : {CallSign, Owner, City, State, tbxFreq, tbxFacID})
        e->clear();
    tbxRange->setText(QStringLiteral("0"));
    {
        const QSignalBlocker block(QVXLatLon1);  // coordinates set from code raise no change
        QVXLatLon1->setLatDDeg(0);
        QVXLatLon1->setLonDDeg(0);
    }
    // With the control's signals blocked, nothing else would evaluate the cleared place, hence the
    // explicit call that follows. The search mode and the checked hours are left as they are.
    locationSet_ = false;
    IsAMDataPresent();
}

bool frmSrchBasicAM::NoHoursSelected() const
{
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            return false;
    return true;
}

void frmSrchBasicAM::SearchClicked()
{
    if (searchMode_ == 2 && NoHoursSelected()) {
        MsgBox(QStringLiteral("No Op Hour Selected"), vbOKOnly, QString());
        return;
    }
    cmdButton[0]->setEnabled(false);
    // The search runs inside this click, so pending events are handled now to let the disabled
    // Cancel button be painted first.
    QApplication::processEvents();
    const bool taken = Simple_AMSearch();
    if (taken)
        hide();
    // Needed even after the window is hidden, because the same dialog can be shown again.
    cmdButton[0]->setEnabled(true);
}

void frmSrchBasicAM::EnterPressed()
{
    if (searchMode_ == 2 && NoHoursSelected()) {
        MsgBox(QStringLiteral("No Op Hour Selected"), vbOKOnly, QString());
        return;
    }
    // The evaluation comes first because Simple_AMSearch also returns true when there is nothing
    // to search. Without it, Enter pressed with no usable input would hide the window.
    if (IsAMDataPresent() && Simple_AMSearch())
        hide();
}

bool frmSrchBasicAM::Simple_AMSearch()
{
    if (!IsAMDataPresent())
        return true;
    AMSearchRequest r;
    r.databasePath = DbState().gAMWorkDBPath;
    r.columns = ColumnList(ColumnsHook() ? ColumnsHook()() : std::vector<std::pair<QString, QString>>{});
    if (searchMode_ == 0) {
        r.kind = AMSearchRequest::ByLocation;
        // Read whole, as the distance typed or refused by the box's name with the window
        // left open: "25 km" or "-5" is no distance to search within.
        const std::optional<double> range = numberbox::Read(tbxRange, kRangeBoxName, kSearchDistance_km);
        if (!range)
            return false;
        r.range_km = *range;
        // If the control holds no place, NoPosition stands in for both coordinates. The centre is
        // asked for in NAD27, the datum the control was given in the constructor.
        const GeoPlace centre = QVXLatLon1->Place()
                                    .value_or(GeoPlace::Nad27(QVXLatLon::NoPosition, QVXLatLon::NoPosition))
                                    .InOrAsIs(Datum::NAD27);
        r.lat = centre.Lat();
        r.lon = centre.Lon();
    } else if (searchMode_ == 1) {
        r.kind = AMSearchRequest::ByFacility;
        // Read whole: "123.7" is no facility, not facility 124.
        const std::optional<double> id = numberbox::Read(tbxFacID, kFacIDBoxName, kFacilityIds);
        if (!id)
            return false;
        // Nothing is lost in the conversion: a double holds whole numbers exactly far beyond the
        // range's upper end of 2147483647.
        r.facilityQuery = FacilityQuery(static_cast<long long>(*id));
    } else {
        r.kind = AMSearchRequest::ByVarious;
        const std::optional<double> freq = ReadFreq();
        if (!freq)
            return false;
        // Reached only once the box is accepted, so after a refusal SearchFreq() still gives the
        // frequency of the last accepted search, or 0 if its box was empty.
        searchFreq_ = *freq;
        r.freq_kHz = static_cast<float>(searchFreq_);
        std::vector<QString> codes;
        for (int i = 0; i < List1->count(); ++i)
            if (List1->item(i)->checkState() == Qt::Checked)
                codes.push_back(QString::fromLatin1(HoursCode(i)));
        r.hoursFilter = HoursFilter(codes);
        r.owner = owner_;
        r.callSign = call_;
        r.city = city_;
        r.state = state_;
    }
    hide();
    // The request is a local object that ends with this call, so a hook that needs it later must
    // keep a copy. Without a hook the user gets a message, and the search still counts as taken.
    if (ResultsHook())
        ResultsHook()(r);
    else
        MsgBox(QStringLiteral("The AM search results window is not part of this program."), vbOKOnly, QString());
    return true;
}

// Checks in two steps: numberbox::Read deals with text that is no number in the band, and
// IsAMFrequency then turns away values between the channels. By the steps of 10 named in the
// message, 1000 passes and 1005 is refused.
std::optional<double> frmSrchBasicAM::ReadFreq()
{
    if (tbxFreq->text().trimmed().isEmpty())
        return 0.0;
    const std::optional<double> freq = numberbox::Read(tbxFreq, kFreqBoxName, kAMBand_kHz);
    if (!freq)
        return std::nullopt;
    if (IsAMFrequency(*freq))
        return freq;
    // The three texts go into one arg call, which replaces all the places in a single pass. In
    // chained calls, a typed "%3" would itself be taken for a place to fill.
    MsgBox(QStringLiteral("%1 \"%2\" is not taken: enter %3 in steps of 10.")
               .arg(kFreqBoxName, tbxFreq->text().trimmed(), valuerange::Wanted(kAMBand_kHz)),
           vbOKOnly | vbExclamation, windowTitle());
    tbxFreq->setFocus(Qt::OtherFocusReason);
    tbxFreq->selectAll();
    return std::nullopt;
}

bool frmSrchBasicAM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        // Esc closes the dialog, which saves its position and deletes it, whereas the Cancel
        // button only hides it. The deletion is deferred by Qt, so returning from this filter is
        // still valid.
        close();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // The buttons are watched too, so Enter starts the search even while one of them has the
        // focus.
        EnterPressed();
        return true;
    }
    // Every key of the frequency box is the user's: its whole text is read at Search.
    if (watched == tbxFreq)
        return false;
    // The character produced is compared, not the key code, so the test holds on any keyboard
    // layout. Returning true swallows the key before the box sees it.
    const QString t = k->text();
    if (t == QLatin1String("[") || t == QLatin1String("|")) {
        QApplication::beep();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

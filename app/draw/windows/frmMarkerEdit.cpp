/*
 * Browses a marker table one row at a time through rows_, a copy in memory that is read again
 * after a write, and turns the boxes back into a row to store. Form_Load must follow construction:
 * it fixes the datum, then opens a database by way of opendb, MoveTo and Show. The captions of the
 * Add and Edit buttons are the mode: "Save" means an entry is under way, and SetButtonState
 * derives the other buttons from them. curLat_ and curLon_ hold the place in the window's datum;
 * Show converts from NAD 83 and Collect converts back.
 */
#include "app/draw/windows/frmMarkerEdit.h"
#include "app/draw/windows/RingRadiusBox.h"

#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so a window deleted on close
// leaves no dangling pointer here.
QPointer<frmMarkerEdit>& Loaded()
{
    static QPointer<frmMarkerEdit> form;
    return form;
}

// Stored radius to text: the shortest decimal ("12.5", "300").
QString RadiusText(const modMarkers::MarkerRow& r)
{
    // Stored radii are hundredths of a kilometre: 1250 gives "12.5" and 30000 gives "300", without
    // trailing zeros. A null radius shows as "0.00", as an empty record does.
    return r.radiusNull ? QStringLiteral("0.00") : QString::number(r.m.ringRadius / 100.0, 'g', 15);
}

}  // namespace

frmMarkerEdit* frmMarkerEdit::Instance()
{
    return Loaded().data();
}

frmMarkerEdit::frmMarkerEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMarkerEdit"));
    setWindowTitle(QStringLiteral("Edit Markers"));
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;
    auto* grid = new QGridLayout(this);
    auto* frameName = new QGroupBox(QStringLiteral("Marker Name"), this);
    tbxName = new QLineEdit(frameName);
    tbxName->setMaxLength(128);
    (new QVBoxLayout(frameName))->addWidget(tbxName);
    grid->addWidget(frameName, 0, 0, 1, 2);
    frameLocation = new QGroupBox(QStringLiteral("Location"), this);
    QVXLatLon1 = new QVXLatLon(frameLocation);
    auto* ll = new QVBoxLayout(frameLocation);
    ll->addWidget(QVXLatLon1);
    auto* resRow = new QHBoxLayout;
    const char* const resNames[3] = {"DMS", "DM", "D"};
    for (int i : {2, 1, 0}) {
        res[i] = new QRadioButton(QString::fromLatin1(resNames[i]), frameLocation);
        resRow->addWidget(res[i]);
        connect(res[i], &QRadioButton::clicked, this, [this, i] { res_Click(i); });
    }
    res[0]->setChecked(true);
    ll->addLayout(resRow);
    grid->addWidget(frameLocation, 1, 0, 2, 1);
    auto* show = new QGroupBox(QStringLiteral("Show:"), this);
    auto* sl = new QHBoxLayout(show);
    ckRing = new QCheckBox(QStringLiteral("Ring"), show);
    ckDot = new QCheckBox(QStringLiteral("Dot"), show);
    sl->addWidget(ckRing);
    sl->addWidget(ckDot);
    grid->addWidget(show, 1, 1);
    auto* radius = new QGroupBox(QStringLiteral("Ring Radius:"), this);
    auto* rl = new QHBoxLayout(radius);
    tbxRingRad = new QLineEdit(radius);
    tbxRingRad->setMaxLength(6);
    ringradius::Declare(tbxRingRad);
    rl->addWidget(tbxRingRad);
    rl->addWidget(new QLabel(QStringLiteral("km"), radius));
    grid->addWidget(radius, 2, 1);
    auto* source = new QGroupBox(QStringLiteral("Marker Source"), this);
    auto* srl = new QHBoxLayout(source);
    optJob = new QRadioButton(QStringLiteral("Job Database"), source);
    optMDB = new QRadioButton(QStringLiteral("Master Database"), source);
    srl->addWidget(optJob);
    srl->addWidget(optMDB);
    grid->addWidget(source, 3, 0, 1, 2);
    auto* bar = new QHBoxLayout;
    const char* const arrows[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        nav[i] = new QPushButton(QString::fromLatin1(arrows[i]), this);
        bar->addWidget(nav[i]);
    }
    Adodc1 = new QLabel(this);
    bar->insertWidget(2, Adodc1, 1);
    grid->addLayout(bar, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdEdit = new QPushButton(QStringLiteral("Edit"), this);
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    cmdCopy = new QPushButton(QStringLiteral("Copy to Master"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete, cmdCopy, cmdClose})
        buttons->addWidget(b);
    // No button takes what the editor shows (Close is its cancel button, for
    // Esc): Return presses only the focused button, never the first of the
    // record arrows or "Add", which the dialog would otherwise make its default.
    for (QPushButton* b : {nav[0], nav[1], nav[2], nav[3], cmdAdd, cmdEdit, cmdDelete, cmdCopy, cmdClose})
        b->setAutoDefault(false);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);

    connect(optJob, &QRadioButton::clicked, this, &frmMarkerEdit::optJob_Click);
    connect(optMDB, &QRadioButton::clicked, this, &frmMarkerEdit::optMDB_Click);
    connect(nav[0], &QPushButton::clicked, this, [this] { MoveTo(0); });
    // The steps are clamped here: on the last of five rows (pos_ 4) Next asks for min(5, 4) = 4
    // and stays. With no rows Next asks for -1 and Previous for 0, and MoveTo turns both into no
    // current marker.
    connect(nav[1], &QPushButton::clicked, this, [this] { MoveTo(std::max(pos_ - 1, 0)); });
    connect(nav[2], &QPushButton::clicked, this, [this] { MoveTo(std::min(pos_ + 1, RowCount() - 1)); });
    connect(nav[3], &QPushButton::clicked, this, [this] { MoveTo(RowCount() - 1); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmMarkerEdit::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmMarkerEdit::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMarkerEdit::cmdDelete_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmMarkerEdit::cmdCopy_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmMarkerEdit::cmdClose_Click);
    // The marker's figures are kept in the window's datum (shifted to NAD 83 at Save); a half
    // left empty holds no place and keeps the last one.
    auto take = [this] {
        if (const std::optional<GeoPlace> p = QVXLatLon1->Place()) {
            const GeoPlace shown = p->InOrAsIs(nad27_ ? Datum::NAD27 : Datum::NAD83);
            // The unit is a quarter of a second of arc: 40.5 degrees becomes 583200.
            curLat_ = modMarkers::MarkerUnits(shown.Lat());
            curLon_ = modMarkers::MarkerUnits(shown.Lon());
        }
    };
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, take);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, take);
}

frmMarkerEdit::~frmMarkerEdit() = default;

void frmMarkerEdit::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMarkerEdit:") + procedure + ":1", show, std::current_exception());
}

// Looks at the disk at each call, so the answer can change while the window is open. A path to a
// folder counts as no job.
bool frmMarkerEdit::JobDbExists() const
{
    const QString p = Globals().gJobDBPath;
    return !p.isEmpty() && QFileInfo(p).isFile();
}

QString frmMarkerEdit::SourcePath() const
{
    return optJob->isChecked() ? Globals().gJobDBPath : Globals().gLocalWorkDBPath;
}

// The datum comes first, because opening a database ends in Show, which converts by nad27_. That
// flag is set nowhere else, so a later change of the stored setting does not reach a window
// already loaded.
void frmMarkerEdit::Form_Load()
{
    try {
        modUtilForm::UpdateFormList("frmMarkerEdit", "load");
        nad27_ = !storedflags::Read(storedflags::kDatumNAD83);
        frameLocation->setTitle(frameLocation->title() + QLatin1Char(' ') +
                                (nad27_ ? QStringLiteral("NAD-27") : QStringLiteral("NAD-83")));
        QVXLatLon1->setDatum(nad27_ ? Datum::NAD27 : Datum::NAD83);
        if (JobDbExists()) {
            optJob->setChecked(true);
            optJob_Click();
        } else {
            optMDB->setChecked(true);
            optMDB_Click();
        }
        SetButtonState();
    } catch (...) {
        Trap("Form_Load");
    }
}

// Checks the button itself, for a caller that comes without a click. Cancelfn runs before opendb,
// so an entry under way is dropped before the rows it refers to are replaced.
void frmMarkerEdit::optJob_Click()
{
    optJob->setChecked(true);
    cmdCopy->setText(QStringLiteral("Copy to Master"));
    Cancelfn();
    opendb();
}

void frmMarkerEdit::optMDB_Click()
{
    optMDB->setChecked(true);
    cmdCopy->setText(QStringLiteral("Copy to Job"));
    Cancelfn();
    opendb();
}

void frmMarkerEdit::opendb()
{
    try {
        // Emptied before the files are looked at, so a missing one leaves no row of the previous
        // database behind, and open_ stays false, which keeps Add disabled.
        rows_.clear();
        open_ = false;
        pos_ = -1;
        if (optJob->isChecked()) {
            if (!JobDbExists()) {
                Show();
                return;
            }
        } else if (Globals().gLocalWorkDBPath.isEmpty() || !QFileInfo(Globals().gLocalWorkDBPath).isFile()) {
            MsgBox(QStringLiteral("Missing Local Database!"), vbOKOnly + vbCritical, QStringLiteral("Error!"));
            Show();
            return;
        }
        rows_ = modMarkers::ReadMarkers(SourcePath());
        // Set before MoveTo, which leads to SetButtonState; that reads open_ to allow Add in a
        // database with no markers yet.
        open_ = true;
        MoveTo(0);
    } catch (...) {
        Trap("opendb");
    }
}

// Refills the boxes even for the row already on show, so typing not yet saved is lost. With three
// rows, 3 becomes -1.
void frmMarkerEdit::MoveTo(int row)
{
    pos_ = row >= 0 && row < RowCount() ? row : -1;
    Show();
}

void frmMarkerEdit::Show()
{
    if (pos_ < 0) {
        tbxName->clear();
        ckDot->setChecked(true);
        ckRing->setChecked(false);
        tbxRingRad->setText(QStringLiteral("0.00"));
        curLat_ = curLon_ = 0;
        Adodc1->setText(QStringLiteral("No Current Record"));
    } else {
        const modMarkers::MarkerRow& r = rows_[static_cast<std::size_t>(pos_)];
        // The hide mark belongs to station call signs; a name shows without
        // it, and keeps every other character.
        QString name = r.m.name;
        if (!Globals().gHiddenMark.isEmpty())
            name.remove(Globals().gHiddenMark);
        tbxName->setText(name);
        ckDot->setChecked(r.m.showDot);
        ckRing->setChecked(r.m.showRing);
        tbxRingRad->setText(RadiusText(r));
        curLat_ = r.m.lat;
        curLon_ = r.m.lon;
        // Rows are stored in NAD 83. If the conversion gives no result, the stored figures stay as
        // they are.
        if (nad27_) {
            if (const auto p27 = GeoPlace::Nad83(curLat_ / 14400.0, curLon_ / 14400.0).In(Datum::NAD27)) {
                curLat_ = modMarkers::MarkerUnits(p27->Lat());
                curLon_ = modMarkers::MarkerUnits(p27->Lon());
            }
        }
        Adodc1->setText(QStringLiteral("%1 Of %2 Records").arg(pos_ + 1).arg(RowCount()));
    }
    Cancelfn();
    // If the setters raise LatChange or LonChange, the constructor's handler rewrites both fields
    // from the control, possibly pairing the new latitude with the old longitude. Restoring these
    // copies undoes that and keeps the exact stored units, free of any rounding in the control.
    const std::int32_t lat = curLat_, lon = curLon_;
    QVXLatLon1->setLatDDeg(lat / 14400.0);
    QVXLatLon1->setLonDDeg(lon / 14400.0);
    curLat_ = lat;
    curLon_ = lon;
    res_Click(0);
    cmdEdit->setText(QStringLiteral("Edit"));
    EnableFields(false);
    SetButtonState();
}

void frmMarkerEdit::EnableFields(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(tbxName), static_cast<QWidget*>(frameLocation),
                       static_cast<QWidget*>(ckDot), static_cast<QWidget*>(ckRing), static_cast<QWidget*>(tbxRingRad)})
        w->setEnabled(on);
    tbxName->parentWidget()->setEnabled(on);
}

// Derives the buttons from the captions, so a caller changes a caption first and then calls this.
// While a marker is added to a list with rows, cmdAdd reads "Save": Edit and Delete go off, and
// cmdAdd stays on because cmdEdit still reads "Edit". During an edit the two change places.
void frmMarkerEdit::SetButtonState()
{
    optJob->setEnabled(JobDbExists());
    if (rows_.empty()) {
        cmdDelete->setEnabled(false);
        cmdEdit->setEnabled(false);
        cmdCopy->setEnabled(false);
        cmdAdd->setEnabled(open_ && cmdEdit->text() == QStringLiteral("Edit"));
    } else {
        cmdEdit->setEnabled(cmdAdd->text() == QStringLiteral("Add"));
        cmdCopy->setEnabled(optJob->isEnabled());
        cmdAdd->setEnabled(cmdEdit->text() == QStringLiteral("Edit"));
        cmdDelete->setEnabled(cmdEdit->isEnabled() && cmdAdd->isEnabled());
    }
    const bool saving = cmdAdd->text() == QStringLiteral("Save") || cmdEdit->text() == QStringLiteral("Save");
    // cmdClose_Click decides by this caption, so changing the wording here means changing the test
    // there.
    cmdClose->setText(saving ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

// Ends an entry by resetting the captions and locking the fields; filling the boxes is left to
// Show. Outside an entry no Add or Edit caption changes.
void frmMarkerEdit::Cancelfn()
{
    if (cmdEdit->text() == QStringLiteral("Save"))
        cmdEdit->setText(QStringLiteral("Edit"));
    if (cmdAdd->text() == QStringLiteral("Save"))
        cmdAdd->setText(QStringLiteral("Add"));
    EnableFields(false);
    SetButtonState();
}

// The radius is read first, as it is the one box that can be refused. The place comes from curLat_
// and curLon_, which the control's signals keep up to date, not from its text.
std::optional<modMarkers::Marker> frmMarkerEdit::Collect() const
{
    const std::optional<std::int32_t> radius = ringradius::Read(tbxRingRad, ckRing->isChecked());
    if (!radius)
        return std::nullopt;
    modMarkers::Marker m;
    m.name = tbxName->text().trimmed();
    m.showDot = ckDot->isChecked();
    m.showRing = ckRing->isChecked();
    m.ringRadius = *radius;
    m.lat = curLat_;
    m.lon = curLon_;
    // The reverse of the step in Show. The duplicate test and the write both use these figures, so
    // they must be in NAD 83 by now. Without a conversion result the window's figures are kept.
    if (nad27_) {
        if (const auto p83 = GeoPlace::Nad27(curLat_ / 14400.0, curLon_ / 14400.0).In(Datum::NAD83)) {
            m.lat = modMarkers::MarkerUnits(p83->Lat());
            m.lon = modMarkers::MarkerUnits(p83->Lon());
        }
    }
    return m;
}

// An edit of the master database leaves the job mark and the map alone. For the job, the markers
// are reloaded before the repaint is requested, so that it can draw the new ones. The reload hook
// may be unset.
void frmMarkerEdit::JobMarkersChanged()
{
    if (!optJob->isChecked())
        return;
    MarkJobChanged();
    if (modMarkers::Hooks().reloadMarkers)
        modMarkers::Hooks().reloadMarkers();
    RequestMapRepaint(100, false);
}

// The first click opens the fields and the second one saves. The boxes are not cleared, so a new
// marker starts from the values of the row on show.
void frmMarkerEdit::cmdAdd_Click()
{
    try {
        if (cmdAdd->text() == QStringLiteral("Add")) {
            cmdAdd->setText(QStringLiteral("Save"));
            SetButtonState();
            EnableFields(true);
            remembered_ = pos_;
            tbxName->setFocus();
            tbxName->selectAll();
            return;
        }
        // Refused, the window stays in Save with what was typed.
        const std::optional<modMarkers::Marker> typed = Collect();
        if (!typed)
            return;
        const modMarkers::Marker& m = *typed;
        // The test takes the name and the NAD 83 place together. A duplicate is not stored, and
        // MoveTo discards what was typed.
        if (modMarkers::MarkerExists(SourcePath(), m.name, m.lat, m.lon)) {
            MsgBox(QStringLiteral("Duplicate Record!"), vbOKOnly, Globals().AppTitle);
            MoveTo(remembered_);
        } else {
            modMarkers::AddMarker(SourcePath(), m);
            rows_ = modMarkers::ReadMarkers(SourcePath());
            MoveTo(RowCount() - 1);
            JobMarkersChanged();
        }
        cmdAdd->setText(QStringLiteral("Add"));
        SetButtonState();
        EnableFields(false);
    } catch (...) {
        Trap("cmdAdd_Click");
    }
}

void frmMarkerEdit::cmdEdit_Click()
{
    try {
        if (cmdEdit->text() == QStringLiteral("Edit")) {
            if (pos_ < 0)
                return;
            cmdEdit->setText(QStringLiteral("Save"));
            SetButtonState();
            EnableFields(true);
            remembered_ = pos_;
            tbxName->setFocus();
            tbxName->selectAll();
            return;
        }
        std::optional<modMarkers::Marker> typed = Collect();
        if (!typed)
            return;
        modMarkers::Marker& m = *typed;
        const QString mark = Globals().gHiddenMark;
        // Strips each leading mark: were the mark "*", "**ABC" would become "ABC". The empty test
        // is needed because startsWith is true for an empty string, and the loop would then not
        // end.
        while (!mark.isEmpty() && m.name.startsWith(mark))
            m.name.remove(0, mark.size());
        if (remembered_ >= 0 && remembered_ < RowCount()) {
            modMarkers::UpdateMarker(SourcePath(), rows_[static_cast<std::size_t>(remembered_)].rowid, m);
            rows_ = modMarkers::ReadMarkers(SourcePath());
            MoveTo(remembered_);
            JobMarkersChanged();
        }
        cmdEdit->setText(QStringLiteral("Edit"));
        SetButtonState();
        EnableFields(false);
    } catch (...) {
        Trap("cmdEdit_Click");
    }
}

// opendb reads the table again and goes to the first row, so the position is not kept. Deleting
// the last remaining marker leaves the empty record.
void frmMarkerEdit::cmdDelete_Click()
{
    try {
        if (pos_ < 0)
            return;
        if (MsgBox(QStringLiteral("Delete %1?").arg(tbxName->text()), vbOKCancel, QStringLiteral("Confirm Deletion")) != vbOK)
            return;
        modMarkers::DeleteMarker(SourcePath(), rows_[static_cast<std::size_t>(pos_)].rowid);
        opendb();
        JobMarkersChanged();
    } catch (...) {
        Trap("cmdDelete_Click");
    }
}

// Copies the stored row from rows_, not the boxes, so changes typed but not yet saved are not
// copied.
void frmMarkerEdit::cmdCopy_Click()
{
    try {
        if (pos_ < 0)
            return;
        QString target;
        if (optJob->isChecked()) {
            target = Globals().gLocalWorkDBPath;
        } else {
            if (!optJob->isEnabled()) {
                MsgBox(QStringLiteral("No Current Job!"), vbOKOnly, Globals().AppTitle);
                return;
            }
            target = Globals().gJobDBPath;
        }
        const bool copied = modMarkers::CopyMarker(rows_[static_cast<std::size_t>(pos_)], target);
        // JobMarkersChanged would return at once here, since the source is the master database and
        // the job is the target. Its steps are therefore taken directly, once a row was really
        // copied.
        if (copied && optMDB->isChecked() && JobDbExists()) {
            MarkJobChanged();
            if (modMarkers::Hooks().reloadMarkers)
                modMarkers::Hooks().reloadMarkers();
            RequestMapRepaint(100, false);
        }
    } catch (...) {
        Trap("cmdCopy_Click");
    }
}

void frmMarkerEdit::cmdClose_Click()
{
    if (cmdClose->text() == QStringLiteral("Cancel")) {
        Cancelfn();
        return;
    }
    close();
}

// The position is saved while the window still exists; once the event is accepted,
// WA_DeleteOnClose deletes the dialog and Instance() turns null.
void frmMarkerEdit::closeEvent(QCloseEvent* event)
{
    modUtilForm::SaveFormPosn(this, "frmMarkerEdit", false);
    modUtilForm::UpdateFormList("frmMarkerEdit", "unload");
    event->accept();
}

void frmMarkerEdit::res_Click(int index)
{
    QVXLatLon1->setResolution(index);
}

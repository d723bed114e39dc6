/*
 * Runs the job information window, a non-modal dialog with a job's source, site, offset, channel
 * or frequency, classes and comments. One instance exists at a time: Load builds it, and the
 * constructor reads the job's first information record through UpdateFields, which also shows the
 * window. Edits stay in the controls until Save As writes them to the job database and hands over
 * to the main window's callback; if that save fails, values kept from loading are written back.
 * Closing can come from Cancel, from the frame or from the job being closed, so a QPointer and the
 * unloaded_ flag keep the clean-up from running twice.
 */
#include "app/database/windows/frmDispTgt.h"
#include "app/core/windows/LinkedControls.h"

#include "app/allocation/modMinSep.h"
#include "app/core/FmZones.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/NewJobLogic.h"
#include "app/jobs/FMClassLookup.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/map/modMapScale.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The one window instance, held weakly: QPointer turns null by itself when the dialog is
// destroyed, so a stale pointer cannot be returned here.
QPointer<frmDispTgt>& Slot()
{
    static QPointer<frmDispTgt> s;
    return s;
}
}  // namespace

// Callbacks into the main window. They may be unset, so callers in this code test each one before
// calling it.
TargetHost& TargetHosts()
{
    static TargetHost h;
    return h;
}

frmDispTgt* frmDispTgt::Loaded() { return Slot().data(); }

// Creates the window on first use and returns the same one until it closes. The slot is assigned
// only after the constructor has finished, so Loaded() still gives nullptr to code that runs
// during construction.
frmDispTgt* frmDispTgt::Load()
{
    if (!Slot())
        Slot() = new frmDispTgt(modUtilForm::MainWindow());
    return Slot();
}

// The order matters here: controls first, then signals, then the class list, and the job's record
// last, because UpdateFields writes into all of these and relies on their handlers.
frmDispTgt::frmDispTgt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDispTgt"));
    // The dialog deletes itself after closing, so a pointer to it must not be kept across a close
    // unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto boxed = [grid](const QString& caption, QWidget* w, int r, int c) {
        auto* g = new QGroupBox(caption);
        (new QVBoxLayout(g))->addWidget(w);
        grid->addWidget(g, r, c);
        return g;
    };
    // Takes the pointer by reference, so it fills in the member itself. These boxes are display
    // only; the code sets their text.
    auto locked = [](QLineEdit*& e, const char* name) {
        e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
    };
    locked(tbxJName, "tbxJName");
    locked(tbxScanRange, "tbxScanRange");
    tbxScanRange->setAlignment(Qt::AlignCenter);
    locked(tbxOffset, "tbxOffset");
    locked(tbxCDate, "tbxCDate");
    boxed(QStringLiteral("Source Database"), tbxJName, 0, 0);
    boxed(QStringLiteral("Scan Range (km)"), tbxScanRange, 0, 1);
    boxed(QStringLiteral("Offset (km)"), tbxOffset, 0, 2);
    boxed(QStringLiteral("Creation Date"), tbxCDate, 1, 0);
    QVXLatLon1 = new QVXLatLon;
    QVXLatLon1->setLocked(true);
    QVXLatLon1->setDatum(newjob::MapDatum());
    fraLatLon = boxed(QStringLiteral("Latitude - Longitude"), QVXLatLon1, 1, 1);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this,
            [this] { QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution())); });
    auto* classes = new QWidget;
    auto* ch = new QHBoxLayout(classes);
    cboClass = new QComboBox;
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboIClass = new QComboBox;
    cboIClass->setObjectName(QStringLiteral("cboIClass"));
    // The international class is the one the class chosen implies.
    linkedcontrols::DeclareFollows(cboIClass, {QStringLiteral("cboClass")});
    cboIClass->addItems({QStringLiteral(" "), QStringLiteral("D"), QStringLiteral("L2"), QStringLiteral("L1"),
                         QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("AA"), QStringLiteral("B1"),
                         QStringLiteral("B"), QStringLiteral("C1"), QStringLiteral("C")});
    // Filling an empty combo box selects its first entry; -1 takes that back, so no class appears
    // chosen before a record is read.
    cboIClass->setCurrentIndex(-1);
    ch->addWidget(cboClass);
    ch->addWidget(cboIClass);
    fraClass = boxed(QStringLiteral("Class      Int'l Class"), classes, 1, 2);
    // The window serves the job of the mode it opens in: FM jobs have a
    // channel and classes to edit; a TV job shows its TV channel and an AM
    // job its frequency, both set on the job control panel (which Save As
    // writes), and neither has FM classes.
    service_ = Globals().gProgramMode == ModeAM ? Service::AM
               : Globals().gProgramMode == ModeTV ? Service::TV
                                                    : Service::FM;
    DispChannel1 = new ChannelBox(service_ == Service::TV ? ChannelBox::Service::TV : ChannelBox::Service::FM);
    DispChannel1->setObjectName(QStringLiteral("DispChannel1"));
    auto* channelBoxes = new QWidget;
    auto* cb = new QHBoxLayout(channelBoxes);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->addWidget(DispChannel1);
    DispFreq1 = new AMFreqBox;
    DispFreq1->setObjectName(QStringLiteral("DispFreq1"));
    cb->addWidget(DispFreq1);
    fraChannel = boxed(QStringLiteral("Channel"), channelBoxes, 2, 0);
    if (service_ == Service::FM) {
        // Done before chanChange is connected, so this starting value does not alter the box's
        // title.
        DispChannel1->setChannel(221);
        DispFreq1->hide();
    } else {
        fraClass->hide();
        // Both number boxes are made read-only, though just one is shown: the channel for TV, the
        // frequency for AM.
        DispChannel1->setReadOnly(true);
        DispChannel1->setButtonSymbols(QAbstractSpinBox::NoButtons);
        DispFreq1->setReadOnly(true);
        DispFreq1->setButtonSymbols(QAbstractSpinBox::NoButtons);
        (service_ == Service::AM ? static_cast<QWidget*>(DispChannel1) : DispFreq1)->hide();
        fraChannel->setTitle(service_ == Service::AM ? QStringLiteral("Frequency (kHz)") : QStringLiteral("Channel"));
    }
    tbxJobComments = new QPlainTextEdit;
    tbxJobComments->setObjectName(QStringLiteral("tbxJobComments"));
    boxed(QStringLiteral("Comments"), tbxJobComments, 2, 1);
    cmdSaveAs = new QPushButton(QStringLiteral("Save As..."));
    cmdSaveAs->setObjectName(QStringLiteral("cmdSaveAs"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Adding the buttons to the layout makes them children of the dialog, which the findChildren
    // loop below depends on.
    grid->addWidget(cmdSaveAs, 3, 1);
    grid->addWidget(cmdCancel, 3, 2);
    // Return in a box asks for no file: "Save As..." is pressed only as itself.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    connect(cmdSaveAs, &QPushButton::clicked, this, &frmDispTgt::cmdSaveAs_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDispTgt::cmdCancel_Click);
    // activated fires for a user's choice only, not for setCurrentIndex. Going back to the old
    // class therefore does not re-enter this handler, and a class loaded from the record is not
    // put through the zone check.
    connect(cboClass, &QComboBox::activated, this, [this] {
        // A class the site's zone does not allow is refused by name, and the
        // class chosen before stays.
        const QString refusal = FmZones::ClassRefusal(cboClass->currentText(), siteLat83_, siteLon83_);
        if (!refusal.isEmpty()) {
            cboClass->setCurrentIndex(cboClass->findText(chosenClass_));
            MsgBox(refusal, vbExclamation + vbOKOnly, QString());
            return;
        }
        cboClass_Click();
    });
    connect(DispChannel1, &ChannelBox::chanChange, this, &frmDispTgt::DispChannel1_chanChange);
    connect(tbxOffset, &QLineEdit::textChanged, this, &frmDispTgt::tbxOffset_Change);
    // Holds the comments to 255 characters: a pasted text of 300 keeps its first 255. Signals are
    // blocked during the replacement so that it does not call this handler again.
    connect(tbxJobComments, &QPlainTextEdit::textChanged, this, [this] {
        if (tbxJobComments->toPlainText().size() > 255) {
            QString t = tbxJobComments->toPlainText().left(255);
            const QSignalBlocker block(tbxJobComments);
            tbxJobComments->setPlainText(t);
        }
    });

    modUtilForm::RestoreFormPosn(this, "frmDispTgt", false);
    modUtilForm::UpdateFormList("frmDispTgt", "load");
    cboClass->clear();
    // The list must be complete before UpdateFields runs, since that looks the job's class up here
    // and treats a missing one as an error.
    cboClass->addItems({QStringLiteral("D"), QStringLiteral("DM"), QStringLiteral("DB"), QStringLiteral("DX"),
                        QStringLiteral("L2"), QStringLiteral("L1"), QStringLiteral("A3"), QStringLiteral("A"),
                        QStringLiteral("B1"), QStringLiteral("B"), QStringLiteral("C3"), QStringLiteral("C2"),
                        QStringLiteral("C1"), QStringLiteral("C0"), QStringLiteral("C")});
    cboClass->setCurrentIndex(-1);
    // Without a job database the controls stay empty and the constructor does not show the window.
    if (!Globals().gJobDBPath.isEmpty() && QFileInfo::exists(Globals().gJobDBPath))
        UpdateFields();
    fraLatLon->setTitle(QStringLiteral("Latitude - Longitude ") + DatumText(newjob::MapDatum()));
    setWindowTitle(QFileInfo(Globals().gJobFilePath).completeBaseName() + QStringLiteral(" Information"));
}

// Covers destruction without a close, for example along with the parent: the form list is still
// told, but the position is not saved.
frmDispTgt::~frmDispTgt()
{
    if (!unloaded_) {
        unloaded_ = true;
        modUtilForm::UpdateFormList("frmDispTgt", "unload");
    }
}

// Call only from inside a catch block, because current_exception() is null elsewhere. The line
// argument is a step number the caller keeps, not a source line: a failure at step 7 is reported
// as "frmDispTgt:UpdateFields:7".
void frmDispTgt::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispTgt:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

// Gives the international class for a domestic one, such as C3 to B1, C2 to B and C0 to C. The
// match is exact, so the text must be trimmed and in capitals; an unknown class gives an empty
// string. Each entry of cboClass has a row here and each result is an entry of cboIClass, so a
// class added to the one list needs its counterparts.
QString frmDispTgt::IntlClassOf(const QString& cls)
{
    static const std::map<QString, QString> k{
        {QStringLiteral("DX"), QStringLiteral("D")}, {QStringLiteral("DM"), QStringLiteral("D")},
        {QStringLiteral("DB"), QStringLiteral("D")}, {QStringLiteral("D"), QStringLiteral("D")},
        {QStringLiteral("L1"), QStringLiteral("L1")}, {QStringLiteral("L2"), QStringLiteral("L2")},
        {QStringLiteral("A3"), QStringLiteral("A")}, {QStringLiteral("A"), QStringLiteral("A")},
        {QStringLiteral("B1"), QStringLiteral("B1")}, {QStringLiteral("C3"), QStringLiteral("B1")},
        {QStringLiteral("B"), QStringLiteral("B")},   {QStringLiteral("C2"), QStringLiteral("B")},
        {QStringLiteral("C1"), QStringLiteral("C1")}, {QStringLiteral("C0"), QStringLiteral("C")},
        {QStringLiteral("C"), QStringLiteral("C")}};
    const auto it = k.find(cls);
    return it == k.end() ? QString() : it->second;
}

QString frmDispTgt::OffsetText(double km) { return mapscale::FormatNumber(km, QStringLiteral("#000.0")); }

// Red beyond the larger limit, yellow beyond the smaller, otherwise white. With limits of 50 and
// 80 km, "50.0" is white, "65.0" and "80.0" are yellow and "80.1" is red, as a distance equal to a
// limit does not exceed it. Text that is no number counts as 0. The red test must come first, or
// far offsets would turn yellow.
QColor frmDispTgt::OffsetColour(const QString& offsetText, double aToC_km, double cToC_km)
{
    bool ok = false;
    double v = offsetText.toDouble(&ok);
    if (!ok)
        v = 0;
    if (v > cToC_km)
        return QColor(255, 0, 0);
    if (v > aToC_km)
        return QColor(255, 255, 0);
    return QColor(255, 255, 255);
}

// Loads the first information record into the members and the controls. The members keep the
// values as loaded, which cmdSaveAs_Click needs for going back after a failed save. The result is
// 0 in every case, so it says nothing about success.
int frmDispTgt::UpdateFields()
{
    int line = 1;
    try {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM information LIMIT 1"));
        // An empty table ends here, before show(), and leaves the window as it was.
        if (!st.Step())
            return 0;
        line = 2;
        // An AM job's record has a frequency instead of a channel and no
        // classes, and keeps its site east positive like its stations' dLon;
        // FM and TV records store TLon positive west.
        am_ = service_ == Service::AM;
        comments_ = st.GetText(QStringLiteral("Comments"));
        channel_ = am_ ? 0 : st.GetInt(QStringLiteral("TChan"));
        class_ = service_ == Service::FM ? st.GetText(QStringLiteral("TClass")).trimmed() : QString();
        scanRange_ = st.GetInt(QStringLiteral("ScanRange"));
        siteLat83_ = st.GetDouble(QStringLiteral("TLat"));
        // siteLon83_ is east positive for every service: an FM record's TLon of 95.5 becomes
        // -95.5, while an AM record's -95.5 is taken as it is.
        siteLon83_ = am_ ? st.GetDouble(QStringLiteral("TLon")) : -st.GetDouble(QStringLiteral("TLon"));
        QVXLatLon1->setDatum(newjob::MapDatum());
        QVXLatLon1->setPlace(GeoPlace::Nad83(siteLat83_, siteLon83_));
        tbxScanRange->setText(QString::number(scanRange_));
        // Needs the site members set above. The new text also fires tbxOffset_Change, which
        // colours the box.
        OffDist();
        line = 6;
        tbxCDate->setText(st.GetText(QStringLiteral("CDate")));
        tbxJobComments->setPlainText(comments_);
        const QString source = st.GetText(QStringLiteral("Source"));
        tbxJName->setText(SourceFileName(source));
        tbxJName->setToolTip(tbxJName->text());
        // Shows a long name from its beginning; the minimum width then makes room for the whole of
        // it.
        tbxJName->setCursorPosition(0);
        tbxJName->setMinimumWidth(tbxJName->fontMetrics().horizontalAdvance(tbxJName->text()) + 16);
        if (service_ == Service::AM) {
            // A missing column or a null frequency shows as 0, and a fraction is rounded to whole
            // kHz.
            const int i = st.FindColumn(QStringLiteral("TFreq"));
            DispFreq1->setFrequency(i < 0 || st.IsNull(i) ? 0 : static_cast<int>(std::lround(st.GetDouble(i))));
        } else if (service_ == Service::TV) {
            DispChannel1->setChannel(channel_);
            // Set after the channel, because a chanChange from setChannel replaces the title with
            // the frequency text alone.
            fraChannel->setTitle(QStringLiteral("Channel ") + DispChannel1->frequencyText());
        } else {
            DispChannel1->setChannel(channel_);
            line = 7;
            const int idx = cboClass->findText(class_);
            if (idx < 0)
                throw std::runtime_error("Invalid property value");
            // setCurrentIndex does not fire activated, so the click handler is called by hand to
            // set chosenClass_ and the implied international class.
            cboClass->setCurrentIndex(idx);
            cboClass_Click();
            line = 8;
            // Read after cboClass_Click so that the stored international class wins over the
            // implied one. An empty value selects the blank entry; one not in the list leaves the
            // implied class standing.
            const QString icls = st.GetText(QStringLiteral("TIClass")).trimmed();
            if (icls.isEmpty())
                cboIClass->setCurrentIndex(0);
            else if (const int i = cboIClass->findText(icls); i >= 0)
                cboIClass->setCurrentIndex(i);
        }
    } catch (...) {
        Trap("UpdateFields", line);
    }
    // Also reached after an error, so the window appears with whatever was filled in before it.
    show();
    return 0;
}

// Shows the distance from the job's site to the map centre. LocalOffsets also fills the north and
// west parts, which are not used here; Save As works them out for the record.
void frmDispTgt::OffDist()
{
    try {
        const auto& m = MapState();
        double north = 0, west = 0;
        // From the NAD 83 site, whatever datum the site is shown in.
        const double km = GeoCalc::Instance().LocalOffsets(siteLat83_, siteLon83_, static_cast<double>(m.Centre().Lat()),
                                                           static_cast<double>(m.Centre().Lon()), north, west);
        tbxOffset->setText(OffsetText(km));
    } catch (...) {
        Trap("OffDist", 1);
    }
}

void frmDispTgt::tbxOffset_Change()
{
    // Limits no distance on Earth can reach, so an offset is not coloured when the limits cannot
    // be had.
    double aToC = 1e9, cToC = 1e9;
    try {
        aToC = modMinSep::TargetLimitAtoC();
        cToC = modMinSep::TargetLimitCtoC();
    } catch (...) {
        // no separation table: the box stays white
    }
    const QColor c = OffsetColour(tbxOffset->text(), aToC, cToC);
    tbxOffset->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    // Keeps the colour as a value, readable without taking the style sheet apart.
    tbxOffset->setProperty("offsetColour", c);
}

// Records the class as accepted, which is what the combo box goes back to when a later choice is
// refused.
void frmDispTgt::cboClass_Click()
{
    chosenClass_ = cboClass->currentText();
    const QString i = IntlClassOf(cboClass->currentText());
    if (!i.isEmpty())
        cboIClass->setCurrentIndex(cboIClass->findText(i));
}

void frmDispTgt::DispChannel1_chanChange() { fraChannel->setTitle(DispChannel1->frequencyText()); }

// "FM|C:\data\fm.db|3" splits into three parts, the second is taken and "fm.db" is returned. Both
// slash kinds count, whatever the platform. Without any slash both searches give -1, so the cut
// starts at 0 and the whole text stays.
QString frmDispTgt::SourceFileName(const QString& source)
{
    // A job's Source is "<tag>|<database path>|<version>"; older jobs hold
    // the path alone. The user is shown the database's file name.
    QString path = source;
    if (const QStringList parts = source.split(QLatin1Char('|')); parts.size() >= 2)
        path = parts.at(1);
    path = path.trimmed();
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// Writes the edits into the open job's database first, so that the save finds them there, then
// runs the save. If it fails, the old values go back into the database while the controls keep the
// edits for another try.
void frmDispTgt::cmdSaveAs_Click()
{
    int line = 1;
    try {
        // Keeps a second click from starting another save while this one runs.
        cmdSaveAs->setEnabled(false);
        const auto& m = MapState();
        {
            // The inner block closes this connection before saveAsJob runs, so the save does not
            // meet a database still held open here.
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadWrite);
            double north = 0, west = 0;
            GeoCalc::Instance().LocalOffsets(m.Site().Lat(), m.Site().Lon(), static_cast<double>(m.Centre().Lat()),
                                             static_cast<double>(m.Centre().Lon()), north, west);
            if (service_ != Service::FM)
                d.Execute(QStringLiteral("UPDATE information SET Comments = ?1, OffSetN = ?2, OffSetW = ?3 "
                                         "WHERE rowid = (SELECT rowid FROM information LIMIT 1)"),
                          tbxJobComments->toPlainText(), north, west);
            else
                d.Execute(QStringLiteral("UPDATE information SET Comments = ?1, TChan = ?2, TClass = ?3, TIClass = ?4, "
                                         "OffSetN = ?5, OffSetW = ?6 WHERE rowid = (SELECT rowid FROM information LIMIT 1)"),
                          tbxJobComments->toPlainText(), DispChannel1->channel(), cboClass->currentText(),
                          cboIClass->currentText(), north, west);
        }
        line = 3;
        // A successful Save As closes the job and opens it again under its new
        // name; the close unloads the job's windows, this one with them, so
        // nothing of this window may be used once it has gone.
        const QPointer<frmDispTgt> self(this);
        const Service service = service_;
        // These copies hold the loaded values, not the edits. With channel 230 loaded and 240
        // entered, the update above stored 240 and a failed save puts 230 back.
        const QString comments = comments_;
        const int channel = channel_;
        const QString cls = class_;
        const QString jobDb = Globals().gJobDBPath;
        // An unset callback counts as a failed save and takes the restoring path.
        const bool saved = TargetHosts().saveAsJob && TargetHosts().saveAsJob();
        if (saved) {
            // The save may already have closed this window; self is null once it is destroyed, and
            // unloaded_ makes a repeated close skip the clean-up.
            if (self)
                self->close();
            if (TargetHosts().showMain)
                TargetHosts().showMain();
            return;
        }
        line = 5;
        if (self)
            self->cmdSaveAs->setEnabled(true);
        // A failed save leaves the job open on the database it had.
        if (jobDb.isEmpty() || Globals().gJobDBPath != jobDb || !QFileInfo::exists(jobDb))
            return;
        db::Database d(jobDb, db::OpenMode::ReadWrite);
        if (service != Service::FM)
            d.Execute(QStringLiteral("UPDATE information SET Comments = ?1 WHERE rowid = (SELECT rowid FROM information LIMIT 1)"),
                      comments);
        else
            d.Execute(QStringLiteral("UPDATE information SET Comments = ?1, TChan = ?2, TClass = ?3 "
                                     "WHERE rowid = (SELECT rowid FROM information LIMIT 1)"),
                      comments, channel, cls);
    } catch (...) {
        Trap("cmdSaveAs_Click", line);
    }
}

// Drops the edits simply by closing, since nothing is written to the database before Save As.
void frmDispTgt::cmdCancel_Click()
{
    close();
    if (TargetHosts().showMain)
        TargetHosts().showMain();
}

// Escape arrives here, so it acts like the Cancel button and brings the main window forward too.
void frmDispTgt::reject() { cmdCancel_Click(); }

void frmDispTgt::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        // Position and form list are dealt with once; the flag set above tells the destructor that
        // nothing is left to do.
        modUtilForm::SaveFormPosn(this, "frmDispTgt", false);
        modUtilForm::UpdateFormList("frmDispTgt", "unload");
    }
    // Deletion after a close is deferred, so the slot is emptied now; otherwise a Load() in
    // between would return the closing window.
    if (Slot() == this)
        Slot() = nullptr;
    // Not QDialog's: it would ask reject(), which closes again, and the close
    // would be ignored.
    QWidget::closeEvent(event);
}

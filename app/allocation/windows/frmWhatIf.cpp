#include "app/allocation/windows/frmWhatIf.h"
#include "app/core/windows/LinkedControls.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/FmZones.h"
#include "app/jobs/FMClassLookup.h"
#include "platform/tools/GeoPlace.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString FrequencyText(int channel)
{
    return QStringLiteral("%1 MHz").arg((channel - 200) * 0.2 + 87.9, 0, 'f', 1);
}

}  // namespace

frmWhatIf::frmWhatIf(const WhatIfContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setWindowTitle(QStringLiteral("What If?"));
    setObjectName(QStringLiteral("frmWhatIf"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    auto group = [this](const QString& title, QWidget* w) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        l->addWidget(w);
        return g;
    };
    txtCallSign = new QLineEdit(QStringLiteral(" "), this);
    txtCallSign->setMaxLength(12);
    txtCallSign->installEventFilter(this);
    grid->addWidget(group(QStringLiteral("Callsign"), txtCallSign), 0, 0);

    DispChannel1 = new QSpinBox(this);
    DispChannel1->setRange(201, 300);
    DispChannel1->setValue(220);
    fraChannel = group(FrequencyText(220), DispChannel1);
    grid->addWidget(fraChannel, 0, 1);

    auto* classBox = new QWidget(this);
    auto* cl = new QHBoxLayout(classBox);
    cl->setContentsMargins(0, 0, 0, 0);
    cboClass = new QComboBox(classBox);
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboIClass = new QComboBox(classBox);
    // The international class is the one the class chosen implies.
    linkedcontrols::DeclareFollows(cboIClass, {QStringLiteral("cboClass")});
    cboIClass->addItems({QStringLiteral(" "), QStringLiteral("D"), QStringLiteral("L2"), QStringLiteral("L1"),
                         QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("AA"), QStringLiteral("B1"),
                         QStringLiteral("B"), QStringLiteral("C1"), QStringLiteral("C")});
    cl->addWidget(cboClass);
    cl->addWidget(cboIClass);
    grid->addWidget(group(QStringLiteral("Class       Int'l Class"), classBox), 0, 2);

    txtERP = new QLineEdit(this);
    txtHAAT = new QLineEdit(this);
    txtHAAT->setEnabled(false);
    txtAMSL = new QLineEdit(this);
    grid->addWidget(group(QStringLiteral("ERP"), txtERP), 1, 0);
    grid->addWidget(group(QStringLiteral("HAAT"), txtHAAT), 1, 1);
    grid->addWidget(group(QStringLiteral("AMSL"), txtAMSL), 1, 2);

    auto* site = new QWidget(this);
    auto* sl = new QHBoxLayout(site);
    sl->setContentsMargins(0, 0, 0, 0);
    QVXLatLon1 = new QVXLatLon(site);
    sl->addWidget(QVXLatLon1);
    const char* resNames[3] = {"Secs", "Mins", "Degs"};
    for (int i = 0; i < 3; ++i) {
        res[i] = new QRadioButton(QString::fromLatin1(resNames[i]), site);
        sl->addWidget(res[i]);
    }
    fraLatLon = group(QStringLiteral("Latitude - Longitude"), site);
    grid->addWidget(fraLatLon, 2, 0, 1, 2);
    cmdMapCtr = new QPushButton(QStringLiteral("Move to Map Center"), this);
    grid->addWidget(cmdMapCtr, 2, 2);

    JobComments = new QPlainTextEdit(this);
    grid->addWidget(group(QStringLiteral("Job Comments"), JobComments), 3, 0, 1, 3);

    cmdReplace = new QPushButton(QStringLiteral("Replace"), this);
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(cmdReplace, 4, 0);
    grid->addWidget(cmdAdd, 4, 1);
    grid->addWidget(cmdCancel, 4, 2);
    // Replace and Add both change the job: Return in a box presses neither,
    // nor "Move to Map Center", which the dialog would make its default.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // The saved frame corner; the size is the dialog's own.
    modUtilForm::RestoreFormPosn(this, "frmWhatIf", false);
    modUtilForm::UpdateFormList("frmWhatIf", "load");

    // What Add and Replace read: the site, and the FM power and radiation
    // centre the station's writer takes.
    QVXLatLon1->DeclareBoxes(QStringLiteral("Site"));
    numberbox::Declare(txtERP, QStringLiteral("ERP (kW)"), kFMErp_kW);
    numberbox::Declare(txtAMSL, QStringLiteral("AMSL (meters)"), modWhatIf::kAmsl_m);

    FormLoad();

    connect(cboClass, &QComboBox::currentIndexChanged, this, &frmWhatIf::cboClass_Click);
    connect(cboIClass, &QComboBox::currentIndexChanged, this, &frmWhatIf::cboIClass_Click);
    connect(DispChannel1, &QSpinBox::valueChanged, this, &frmWhatIf::DispChannel1_chanChange);
    connect(txtCallSign, &QLineEdit::editingFinished, this, &frmWhatIf::txtCallSign_LostFocus);
    connect(txtERP, &QLineEdit::textChanged, this, &frmWhatIf::txtERP_Change);
    connect(txtAMSL, &QLineEdit::textChanged, this, &frmWhatIf::txtAMSL_Change);
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, &frmWhatIf::LatLonChange);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, &frmWhatIf::LatLonChange);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, &frmWhatIf::QVXLatLon1_DblClick);
    for (int i = 0; i < 3; ++i)
        connect(res[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                res_Click(i);
        });
    connect(cmdMapCtr, &QPushButton::clicked, this, &frmWhatIf::cmdMapCtr_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmWhatIf::cmdAdd_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmWhatIf::cmdReplace_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWhatIf::cmdCancel_Click);
}

void frmWhatIf::Trap(const char* procedure, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmWhatIf:") + procedure + ":", ask, e);
}

void frmWhatIf::FormLoad()
{
    datum_ = ctx_.datum;
    fraLatLon->setTitle(QStringLiteral("Latitude - Longitude ") + DatumText(datum_));
    QVXLatLon1->setDatum(datum_);
    cboClass->clear();
    for (const char* c : {"D", "DM", "DB", "DX", "L2", "L1", "A3", "A", "B1", "B", "C3", "C2", "C1", "C0", "C"})
        cboClass->addItem(QString::fromLatin1(c));

    settingClasses_ = true;
    try {
        switch (modWhatIf::OpeningFor(ctx_.selectKey)) {
        case modWhatIf::Opening::SelectedStation: {
            if (QFileInfo(ctx_.jobDbPath).isFile()) {
                db::Database job(ctx_.jobDbPath, db::OpenMode::ReadOnly);
                if (auto s = modWhatIf::GetGridInfo(job, ctx_.selectKey, ctx_.selectAppId))
                    s_ = *s;
            }
            DispChannel1->setValue(s_.channel.toInt());
            const int ci = cboClass->findText(s_.stationClass);
            // A class outside the list (A1, AA) cannot be chosen: it is kept as
            // loaded and shown as is.
            if (ci >= 0) cboClass->setCurrentIndex(ci);
            else cboClass->setEditText(s_.stationClass);
            const int ii = cboIClass->findText(s_.intlClass.isEmpty() ? QStringLiteral(" ") : s_.intlClass);
            cboIClass->setCurrentIndex(ii >= 0 ? ii : 0);
            s_.intlClass = cboIClass->currentText();
            txtCallSign->setText(s_.callSign);
            JobComments->setPlainText(ctx_.jobComments);
            txtERP->setText(s_.erpStored.isEmpty() ? QString::number(static_cast<double>(s_.erp), 'g', 6)
                                                   : s_.erpStored);
            txtAMSL->setText(QString::number(s_.amsl));
            ShowHAAT();
            break;
        }
        case modWhatIf::Opening::MapPoint:
            cmdReplace->setEnabled(false);
            s_.site = ctx_.click;
            DispChannel1->setValue(ctx_.jobChan);
            s_.channel = QString::number(DispChannel1->value());
            cboClass->setCurrentIndex(std::max(0, cboClass->findText(ctx_.panelClass)));
            cboIClass->setCurrentIndex(std::max(0, cboIClass->findText(ctx_.panelIClass)));
            JobComments->setPlainText(ctx_.jobComments);
            s_.callSign = txtCallSign->text();
            s_.stationClass = cboClass->currentText();
            s_.intlClass = cboIClass->currentText();
            txtERP->setText(QStringLiteral("0"));
            txtAMSL->setText(QStringLiteral("0"));
            s_.erp = 0;
            s_.amsl = 0;
            ShowHAAT();
            break;
        case modWhatIf::Opening::JobStation:
            cmdReplace->setEnabled(false);
            s_.site = ctx_.mapCentre;
            DispChannel1->setValue(ctx_.jobChan);
            s_.channel = QString::number(ctx_.jobChan);
            cboClass->setCurrentIndex(std::max(0, cboClass->findText(ctx_.jobClass)));
            cboIClass->setCurrentIndex(std::max(0, cboIClass->findText(ctx_.jobIClass)));
            s_.stationClass = cboClass->currentText();
            s_.intlClass = cboIClass->currentText();
            JobComments->setPlainText(ctx_.jobComments);
            // The site's HAAT shown from the start, as a change of the
            // position shows it (blank until then, it changed to "unknown"
            // when the same position was typed again). Worked out once the
            // window is up: reading the terrain can show the processing
            // window, which is not to run before this one is shown.
            UpdateHAT();
            break;
        case modWhatIf::Opening::Nothing:
            UpdateHAT();
            break;
        }
    } catch (const std::exception& e) {
        settingClasses_ = false;
        Trap("Form_Load", e);
    }
    settingClasses_ = false;
    fraChannel->setTitle(FrequencyText(DispChannel1->value()));
    ShowSite();
    res[0]->setChecked(true);
}

void frmWhatIf::ShowSite()
{
    // The control shows the place in its datum, the map's setting.
    QVXLatLon1->setPlace(s_.site);
}

void frmWhatIf::res_Click(int index) { QVXLatLon1->setResolution(index); }

// The option of the next resolution follows, and sets it.
void frmWhatIf::QVXLatLon1_DblClick() { res[latlonRes(QVXLatLon1->Resolution())]->setChecked(true); }

void frmWhatIf::ShowHAAT()
{
    // Without terrain the HAAT is unknown and said so.
    txtHAAT->setText(s_.haat ? QString::number(*s_.haat) : QStringLiteral("unknown"));
}

void frmWhatIf::UpdateHAT()
{
    // Read from the event loop, not inside the handler of the box that
    // changed: the read yields to events, and a key the user typed meanwhile
    // would reach the latitude/longitude control while it is still taking
    // the last one, which drops it (the boxes would show one site and the
    // window hold another).
    hatWanted_ = true;
    if (hatReading_ || hatQueued_)
        return;   // the read under way, or waiting, takes the site as it then stands
    hatQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        hatQueued_ = false;
        ReadHAT();
    });
}

void frmWhatIf::ReadHAT()
{
    if (hatReading_ || !hatWanted_)
        return;
    const QPointer<frmWhatIf> alive(this);
    hatReading_ = true;
    std::optional<std::int16_t> average;
    // A site changed while the terrain was read (the user typing on) is read
    // again, so that what lands is the terrain of the site the window holds,
    // never that of a site passed through on the way to it. A window closed
    // meanwhile reads no more.
    while (hatWanted_ && !closed_) {
        hatWanted_ = false;
        const auto req = modWhatIf::MakeHatRequest(s_.stationClass, ctx_.conTRes, ctx_.conNumPoints);
        average = modWhatIf::GetHAT(modWhatIf::CurrentTerrainSource(), s_.site, req);
        if (!alive)
            return;   // closed and gone while the terrain was read
    }
    hatReading_ = false;
    s_.avgTerrain = average;
    s_.haat = s_.avgTerrain ? std::optional<std::int16_t>(static_cast<std::int16_t>(s_.amsl - *s_.avgTerrain))
                            : std::nullopt;
    ShowHAAT();
}

bool frmWhatIf::Taken(const QLineEdit* box)
{
    // An emptied box is followed (the HAAT shown is then the one of no
    // height), so that what the window shows matches the box; Add refuses it.
    if (box->text().trimmed().isEmpty())
        return true;
    const std::optional<numberbox::Declared> d = numberbox::DeclaredOf(box);
    return d && !numberbox::Refusal(box->text(), d->boxName, d->range);
}

bool frmWhatIf::ReadBoxes()
{
    // The site as shown, each box read through the one refusal; a site of no
    // box at all is refused at its first box.
    const QVXLatLon::PlaceReading site = QVXLatLon1->ReadPlace();
    if (site.kind == QVXLatLon::PlaceReading::Kind::Refused ||
        (site.kind == QVXLatLon::PlaceReading::Kind::Empty && !numberbox::Read(QVXLatLon1->txtLatD)))
        return false;
    if (site.kind == QVXLatLon::PlaceReading::Kind::Place)
        s_.site = site.place;
    const std::optional<double> erp = numberbox::Read(txtERP);
    if (!erp)
        return false;
    const std::optional<double> amsl = numberbox::Read(txtAMSL);
    if (!amsl)
        return false;
    s_.erp = static_cast<float>(*erp);
    s_.amsl = static_cast<std::int16_t>(*amsl);
    // The site may have moved since the class was chosen.
    const QString refusal = FmZones::ClassRefusal(s_.stationClass, s_.site.Lat(), s_.site.Lon());
    if (!refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation + vbOKOnly, QString());
        return false;
    }
    return true;
}

bool frmWhatIf::HaatSettled(void (frmWhatIf::*again)())
{
    if (closed_)
        return false;   // a click taken again after the window was cancelled
    if (hatReading_) {
        QTimer::singleShot(0, this, again);
        return false;
    }
    if (!hatWanted_)
        return true;
    const QPointer<frmWhatIf> alive(this);
    ReadHAT();
    // Cancelled while the terrain was read: nothing is stored.
    return alive && !closed_;
}

void frmWhatIf::cboClass_Click()
{
    if (settingClasses_)
        return;
    // A class the site's zone does not allow is refused by name, and the class
    // chosen before stays.
    const QString refusal = FmZones::ClassRefusal(cboClass->currentText(), s_.site.Lat(), s_.site.Lon());
    if (!refusal.isEmpty()) {
        const int before = cboClass->findText(s_.stationClass);
        if (before >= 0) {
            settingClasses_ = true;
            cboClass->setCurrentIndex(before);
            settingClasses_ = false;
        }
        MsgBox(refusal, vbExclamation + vbOKOnly, QString());
        return;
    }
    const QString intl = modWhatIf::IntlClassFor(cboClass->currentText());
    const int i = cboIClass->findText(intl);
    if (i >= 0)
        cboIClass->setCurrentIndex(i);
    s_.stationClass = cboClass->currentText();
}

void frmWhatIf::cboIClass_Click() { s_.intlClass = cboIClass->currentText(); }

void frmWhatIf::DispChannel1_chanChange()
{
    fraChannel->setTitle(FrequencyText(DispChannel1->value()));
    s_.channel = QString::number(DispChannel1->value());
}

void frmWhatIf::txtCallSign_LostFocus() { s_.callSign = txtCallSign->text().trimmed(); }

void frmWhatIf::txtERP_Change()
{
    // A text Add would refuse is left to Add, which names the box.
    if (!Taken(txtERP))
        return;
    try {
        s_.erp = modWhatIf::ParseERP(txtERP->text());
    } catch (const std::exception& e) {
        Trap("txtERP_Change", e);
    }
}

void frmWhatIf::txtAMSL_Change()
{
    if (!Taken(txtAMSL))
        return;
    try {
        s_.amsl = modWhatIf::ParseAMSL(txtAMSL->text());
        // A read under way or waiting shows the HAAT with this height: the
        // terrain in hand may be that of a site the window has left.
        if (hatReading_ || hatWanted_)
            return;
        s_.haat = s_.avgTerrain ? std::optional<std::int16_t>(static_cast<std::int16_t>(s_.amsl - *s_.avgTerrain))
                                : std::nullopt;
        ShowHAAT();
    } catch (const std::exception& e) {
        Trap("txtAMSL_Change", e);
    }
}

void frmWhatIf::LatLonChange()
{
    // The place the control shows, in its datum, held at its NAD 83 place as the job's tables
    // keep it. A half emptied holds no place: Add and Replace refuse its box by name.
    const std::optional<GeoPlace> site = QVXLatLon1->Place();
    if (!site)
        return;
    s_.site = *site;
    UpdateHAT();
}

void frmWhatIf::cmdMapCtr_Click()
{
    s_.site = ctx_.mapCentre;
    ShowSite();
    UpdateHAT();
}

void frmWhatIf::cmdAdd_Click()
{
    try {
        if (!ReadBoxes() || !HaatSettled(&frmWhatIf::cmdAdd_Click))
            return;
        if (!QFileInfo(ctx_.jobDbPath).isFile())
            return;
        {
            db::Database job(ctx_.jobDbPath, db::OpenMode::ReadWrite);
            modWhatIf::AddStation(job, s_, JobComments->toPlainText());
        }
        modWhatIf::NotifyJobStationsChanged();
        accept();
    } catch (const std::exception& e) {
        Trap("cmdAdd_Click", e);
    }
}

void frmWhatIf::cmdReplace_Click()
{
    try {
        if (!ReadBoxes() || !HaatSettled(&frmWhatIf::cmdReplace_Click))
            return;
        const int answer = MsgBox(QStringLiteral("Replace Current Record with Modified Data?"), vbYesNoCancel, QString());
        if (answer == vbNo)
            return;
        if (answer == vbCancel) {
            reject();
            return;
        }
        if (QFileInfo(ctx_.jobDbPath).isFile()) {
            bool done = false;
            {
                db::Database job(ctx_.jobDbPath, db::OpenMode::ReadWrite);
                done = modWhatIf::ReplaceStation(job, ctx_.selectAppId, s_, JobComments->toPlainText());
            }
            if (!done) {
                MsgBox(QStringLiteral("error in What If!"), vbOKOnly, QString());
                return;
            }
        }
        modWhatIf::NotifyJobStationsChanged();
        accept();
    } catch (const std::exception& e) {
        Trap("cmdReplace_Click", e);
    }
}

void frmWhatIf::cmdCancel_Click() { reject(); }

void frmWhatIf::done(int result)
{
    closed_ = true;
    modUtilForm::SaveFormPosn(this, "frmWhatIf", false);
    modUtilForm::UpdateFormList("frmWhatIf", "unload");
    QDialog::done(result);
}

bool frmWhatIf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCallSign && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty()) {
            switch (modWhatIf::CallSignKey(key->text().at(0))) {
            case modWhatIf::KeyVerdict::RefuseWithBeep:
                QApplication::beep();
                return true;
            case modWhatIf::KeyVerdict::Refuse:
                return true;
            case modWhatIf::KeyVerdict::Accept:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

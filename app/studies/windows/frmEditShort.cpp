#include "app/studies/windows/frmEditShort.h"
#include "app/core/windows/LinkedControls.h"

#include "app/allocation/modWhatIf.h"
#include "app/contours/FMClassTable.h"
#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "app/core/FmZones.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <utility>
#include <exception>

namespace {

const QStringList kClasses = {"D", "DM", "DB", "DX", "L2", "L1", "A3", "A", "B1", "B", "C3", "C2", "C1", "C0", "C"};
const QStringList kIClasses = {" ", "D", "L2", "L1", "A1", "A", "AA", "B1", "B", "C1", "C"};

void EditShortTrap(const char* where)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmEditShort:") + where + ":", ask, std::current_exception());
}

bool IsMark(QChar c)
{
    return c == QChar(0x00A4) || c == QChar(0x00BB) ||
           (!Globals().gHiddenMark.isEmpty() && c == Globals().gHiddenMark.front());
}

qint64 Units(double degrees) { return static_cast<qint64>(std::nearbyint(degrees * 14400.0)); }

void Select(QComboBox* box, const QString& text)
{
    int i = box->findText(text);
    if (i < 0) {   // a class the list does not know is shown, not refused
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace

QString IntlClassFor(const QString& c)
{
    return IntlClassOfClass(c);
}

QString ShortErpText(const ShortStationValues& v)
{
    if (!v.erpStored.isEmpty())
        return v.erpStored;
    return v.erp ? QString::number(*v.erp, 'g', 6) : QString();
}

std::optional<ShortStationValues> ReadShortStation(const QString& jobDb, std::int32_t key)
{
    if (jobDb.isEmpty() || !QFileInfo(jobDb).isFile())
        return std::nullopt;
    db::Database d(jobDb, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT fac_callsign, lat, lon, station_channel, ") + fmrow::ClassSql() +
                                 QStringLiteral(", intl_class, max_horiz_erp, horiz_erp, vert_erp, haat_horiz_rc_mtr, "
                                                "rcamsl_horiz_mtr FROM fm_data WHERE application_id = ?1"));
    st.Bind(1, key);
    if (!st.Step())
        return std::nullopt;
    ShortStationValues v;
    v.call = st.GetText(0).trimmed();
    if (!v.call.isEmpty() && IsMark(v.call.front())) {
        v.mark = v.call.left(1);
        v.call = v.call.mid(1);
    }
    v.lat = st.GetDouble(1) / 14400.0;
    v.lonEast = -st.GetDouble(2) / 14400.0;   // stored positive west
    v.chan = st.GetInt(3);
    v.cls = st.GetText(4).trimmed();
    v.iclass = st.GetText(5).trimmed();
    for (int c = 6; c <= 8; ++c) {
        const QVariant stored = st.GetValue(c);
        if (!storedpower::Fault(stored).isEmpty()) {
            if (v.erpStored.isEmpty())
                v.erpStored = stored.toString().trimmed();
        } else if (const auto kw = storedpower::Figure(stored); kw && (!v.erp || *kw > *v.erp)) {
            v.erp = kw;
        }
    }
    v.haat = st.GetDouble(9);
    v.amsl = st.GetDouble(10);
    return v;
}

std::optional<std::int32_t> CommitShortStation(const QString& jobDb, std::int32_t key, const ShortStationValues& before,
                                               const ShortStationValues& after)
{
    db::Database d(jobDb);
    db::Transaction tx(d, true);
    {
        db::Statement st = d.Prepare(QStringLiteral("SELECT 1 FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        if (!st.Step())
            return std::nullopt;
    }
    const std::int32_t newKey = modWhatIf::NextUserApplicationId(d);
    // An edited row's service is "ED", so its class is stored as the class
    // it was read with: a translator recorded as class D (service FX) stays
    // DX, not a class D station.
    d.Execute(QStringLiteral("UPDATE fm_data SET application_id = ?1, app_service = 'ED', station_class = ?2 "
                             "WHERE application_id = ?3"),
              newKey, after.cls, key);
    auto set = [&](const char* column, const QVariant& value) {
        d.Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1 WHERE application_id = ?2").arg(QLatin1String(column)),
                  value, newKey);
    };
    if (after.call != before.call)
        set("fac_callsign", after.mark + after.call);   // a hidden or flagged station stays so
    if (after.chan != before.chan)
        set("station_channel", after.chan);
    if (after.iclass.trimmed() != before.iclass.trimmed())
        set("intl_class", after.iclass);
    if (after.erp && after.erp != before.erp)
        for (const char* c : {"max_horiz_erp", "horiz_erp", "vert_erp"})
            set(c, *after.erp);
    if (after.haat != before.haat)
        set("haat_horiz_rc_mtr", after.haat);
    if (after.amsl != before.amsl)
        set("rcamsl_horiz_mtr", after.amsl);
    if (Units(after.lat) != Units(before.lat))
        set("lat", Units(after.lat));
    if (Units(after.lonEast) != Units(before.lonEast))
        set("lon", -Units(after.lonEast));
    tx.Commit();
    return newKey;
}

frmEditShort::frmEditShort(const QString& jobDb, std::int32_t key, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), db_(jobDb), recKey_(key)
{
    setObjectName(QStringLiteral("frmEditShort"));
    setWindowTitle(QStringLiteral("Short Station Info:"));
    setModal(true);
    modUtilForm::UpdateFormList("frmEditShort", "load");

    auto* grid = new QGridLayout(this);
    auto framed = [&](const QString& caption, QWidget* w, int row, int col, QWidget* second = nullptr) {
        auto* box = new QGroupBox(caption, this);
        auto* l = new QHBoxLayout(box);
        l->addWidget(w);
        if (second)
            l->addWidget(second);
        grid->addWidget(box, row, col);
    };
    txtCallSign = new QLineEdit(this);
    txtCallSign->setMaxLength(12);
    txtCallSign->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|\\[<>:\"/\\\\?*]*")), this));
    DispChannel1 = new QSpinBox(this);
    DispChannel1->setRange(200, 300);
    cboClass = new QComboBox(this);
    cboClass->addItems(kClasses);
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboIClass = new QComboBox(this);
    // The international class is the one the class chosen implies.
    linkedcontrols::DeclareFollows(cboIClass, {QStringLiteral("cboClass")});
    cboIClass->addItems(kIClasses);
    auto decimal = [this](int len) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(len);
        // A height may lie below the sea or below the average terrain: a
        // leading minus is the user's to type.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.]*")), e));
        return e;
    };
    txtHAAT = decimal(4);
    txtAMSL = decimal(6);
    // One height over the terrain's average and over the sea: each box the
    // other's, less or plus the site's average terrain.
    txtHAAT->setObjectName(QStringLiteral("txtHAAT"));
    txtAMSL->setObjectName(QStringLiteral("txtAMSL"));
    linkedcontrols::DeclareFollows(txtHAAT, {QStringLiteral("txtAMSL")});
    linkedcontrols::DeclareFollows(txtAMSL, {QStringLiteral("txtHAAT")});
    txtERP = decimal(5);
    // An FM station's power and heights: a height is stored in whole metres,
    // so a fraction is refused rather than rounded. A site in a valley has a
    // HAAT below nothing; none reaches 3000 m above its terrain.
    numberbox::Declare(txtHAAT, QStringLiteral("HAAT (m)"), {-500, 3000, false, true});
    numberbox::Declare(txtAMSL, QStringLiteral("AMSL (m)"), {-100, 7000, false, true});
    numberbox::Declare(txtERP, QStringLiteral("ERP (kW)"), kFMErp_kW);
    // The job's FM table holds its sites in NAD 83.
    Site = new QVXLatLon(this);
    Site->setObjectName(QStringLiteral("Site"));
    Site->setResolution(QVXLatLon::Deg);
    Site->setDatum(Datum::NAD83);
    Site->DeclareBoxes(QStringLiteral("Site"));
    framed(QStringLiteral("Callsign/ID "), txtCallSign, 0, 0);
    framed(QStringLiteral("Channel"), DispChannel1, 1, 0);
    framed(QStringLiteral("Class:     Int'l Class:"), cboClass, 2, 0, cboIClass);
    framed(QStringLiteral("HAAT:"), txtHAAT, 0, 1);
    framed(QStringLiteral("AMSL:"), txtAMSL, 1, 1);
    framed(QStringLiteral("ERP:"), txtERP, 2, 1);
    framed(QStringLiteral("Latitude - Longitude"), Site, 0, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdReplace"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 2);

    try {
        if (const auto v = ReadShortStation(db_, key)) {
            read_ = *v;
            haveRow_ = true;
        }
    } catch (...) {
        EditShortTrap("getGridInfo");
    }
    syncing_ = true;
    txtCallSign->setText(read_.call);
    DispChannel1->setValue(read_.chan);
    Select(cboClass, read_.cls);
    chosenClass_ = cboClass->currentText();
    Select(cboIClass, read_.iclass.isEmpty() ? QStringLiteral(" ") : read_.iclass);
    txtERP->setText(ShortErpText(read_));
    txtHAAT->setText(QString::number(std::nearbyint(read_.haat)));
    txtAMSL->setText(QString::number(std::nearbyint(read_.amsl)));
    Site->setPlace(GeoPlace::Nad83(read_.lat, read_.lonEast));
    syncing_ = false;

    // The two heights keep the terrain height between them.
    const double hat = std::nearbyint(read_.amsl) - std::nearbyint(read_.haat);
    // A text that is no height moves nothing: the box typed is the one told at OK.
    connect(txtHAAT, &QLineEdit::textEdited, this, [this, hat](const QString& t) {
        bool ok = false;
        const double h = t.toDouble(&ok);
        typedHeight_ = txtHAAT;
        if (ok)
            txtAMSL->setText(QString::number(std::nearbyint(h) + hat));
    });
    connect(txtAMSL, &QLineEdit::textEdited, this, [this, hat](const QString& t) {
        bool ok = false;
        const double h = t.toDouble(&ok);
        typedHeight_ = txtAMSL;
        if (ok)
            txtHAAT->setText(QString::number(std::nearbyint(h) - hat));
    });
    connect(cboClass, &QComboBox::textActivated, this, [this](const QString& c) {
        if (syncing_)
            return;
        // A class the site's zone does not allow is refused by name, and the
        // class chosen before stays.
        const auto [lat, lon] = SiteShown();
        const QString refusal = FmZones::ClassRefusal(c, lat, lon);
        if (!refusal.isEmpty()) {
            Select(cboClass, chosenClass_);
            MsgBox(refusal, vbExclamation + vbOKOnly, Globals().AppTitle);
            return;
        }
        chosenClass_ = c;
        Select(cboIClass, IntlClassFor(c).isEmpty() ? QStringLiteral(" ") : IntlClassFor(c));
    });
    connect(ok, &QPushButton::clicked, this, &frmEditShort::cmdReplace_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Where it was left: the frame corner, the size its own.
    modUtilForm::RestoreFormPosn(this, "frmEditShort", false);
}

ShortStationValues frmEditShort::Held() const
{
    ShortStationValues v = read_;
    v.call = txtCallSign->text().trimmed();
    v.chan = DispChannel1->value();
    v.cls = cboClass->currentText();
    v.iclass = cboIClass->currentText();
    bool ok = false;
    const double erp = txtERP->text().toDouble(&ok);
    if (ok && ShortErpText(read_) != txtERP->text())
        v.erp = erp;
    // Heights as typed, whole metres; unedited ones stay as stored.
    if (txtHAAT->text() != QString::number(std::nearbyint(read_.haat)))
        v.haat = std::nearbyint(txtHAAT->text().toDouble());
    if (txtAMSL->text() != QString::number(std::nearbyint(read_.amsl)))
        v.amsl = std::nearbyint(txtAMSL->text().toDouble());
    const auto [lat, lon] = SiteShown();
    if (std::abs(lat - read_.lat) > 5e-7)
        v.lat = lat;
    if (std::abs(lon - read_.lonEast) > 5e-7)
        v.lonEast = lon;
    return v;
}

std::pair<double, double> frmEditShort::SiteShown() const
{
    const std::optional<GeoPlace> shown = Site->Place();
    if (!shown)
        return {read_.lat, read_.lonEast};
    const GeoPlace at = shown->ToNad83();
    return {at.Lat(), at.Lon()};
}

bool frmEditShort::ReadEditedBoxes()
{
    // The height typed is read before the one that follows it.
    const bool amslFirst = typedHeight_ == txtAMSL;
    const std::pair<QLineEdit*, QString> haat{txtHAAT, QString::number(std::nearbyint(read_.haat))};
    const std::pair<QLineEdit*, QString> amsl{txtAMSL, QString::number(std::nearbyint(read_.amsl))};
    const std::pair<QLineEdit*, QString> shown[] = {
        amslFirst ? amsl : haat,
        amslFirst ? haat : amsl,
        {txtERP, ShortErpText(read_)},
    };
    for (const auto& [box, was] : shown)
        if (box->text() != was && !numberbox::Read(box))
            return false;
    // The site is read whole: a refused part, or a site emptied, is told by its box.
    const QVXLatLon::PlaceReading site = Site->ReadPlace();
    if (site.kind == QVXLatLon::PlaceReading::Kind::Empty)
        numberbox::Read(Site->txtLatD);
    return site.kind == QVXLatLon::PlaceReading::Kind::Place;
}

void frmEditShort::cmdReplace_Click()
{
    // An emptied height was stored as 0 m and an emptied power kept silently:
    // every changed box is read before the commit is offered.
    if (!ReadEditedBoxes())
        return;
    const int answer = MsgBox(QStringLiteral("Commit Modified Data to this Job?"), vbYesNoCancel, Globals().AppTitle);
    if (answer == vbCancel) {
        reject();
        return;
    }
    if (answer != vbYes)
        return;
    try {
        const auto newKey = CommitShortStation(db_, recKey_, read_, Held());
        if (!newKey) {
            MsgBox(QStringLiteral("Record not found error!"), vbOKOnly, Globals().AppTitle);
            reject();
            return;
        }
        recKey_ = *newKey;
        SetJobChanged(true);
        accept();
    } catch (...) {
        EditShortTrap("cmdReplace_Click");
    }
}

void frmEditShort::done(int r)
{
    modUtilForm::SaveFormPosn(this, "frmEditShort", false);
    modUtilForm::UpdateFormList("frmEditShort", "unload");
    QDialog::done(r);
}

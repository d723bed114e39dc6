#include "components/am/station/AMStation.h"

#include "components/am/station/frmAMAnt.h"
#include "components/am/station/frmAMCreate.h"
#include "components/am/station/frmAugment.h"
#include "components/am/station/frmTower.h"
#include "components/am/station/frmTowerMap.h"
#include "components/am/station/modCreateAMStation.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <QCoreApplication>

namespace amstation {

namespace {
QPointer<AMStation> gAMStation;
QPointer<QWidget> gOwnerForm;
}  // namespace

AMStation* CurrentAMStation() { return gAMStation.data(); }
QWidget* OwnerForm() { return gOwnerForm.data(); }

AMStation::AMStation(QObject* parent) : QObject(parent)
{
    gAMStation = this;
    M().gStationLoaded = false;
}

AMStation::~AMStation()
{
    // Past the end of the application its windows are gone with it.
    if (gAMStation == this && QCoreApplication::instance()) {
        try {
            UnloadForms();
        } catch (...) {
            TrapCurrent("Class Module; AMStation: Class_Terminate Line:0", false);
        }
    }
}

void AMStation::setOwnerForm(QWidget* owner) { gOwnerForm = owner; }
bool AMStation::Editable() const { return M().gEditable; }
void AMStation::setEditable(bool editable) { M().gEditable = editable; }

bool AMStation::LoadStation(const AmFacility_Type& Facility, const AmAntSys_Type& Station, const AmTowerArray& Towers,
                            const AmAugArray& Augments)
{
    try {
        // A count beyond its array would send the engines and the file past
        // the records' end: the station is refused whole.
        if (const QString why = CheckCounts(Station, Towers, Augments); !why.isEmpty()) {
            MsgBox(QStringLiteral("The AM station cannot be edited:\n") + why, vbOKOnly + vbExclamation,
                   QStringLiteral("AM Station"));
            return false;
        }
        ModuleState& m = M();
        m.gFacility = Facility;
        m.gAntSys = Station;
        m.gTowers = Towers;
        m.gAugs = Augments;
        if (m.gTowers.empty()) {
            // A database system without tower rows: the editor starts it
            // from the default tower 1 (90 degrees, field ratio 1).
            AmTower_Type t;
            for (AmVariant* field : t.Fields())
                *field = AmVariant::FromInt16(0);
            t.tower_num = AmVariant::FromInt16(1);
            t.elec_hgt_deg = AmVariant::FromInt16(90);
            t.field_ratio = AmVariant::FromInt16(1);
            m.gTowers.assign(1, t);
            m.gAntSys.tower_count = AmVariant::FromInt16(1);
        }
        m.gDA = std::make_unique<qvxAMField::DA>();
        const double q = FieldNumber(m.gAntSys.q_Factor);
        // A null Q (no database value) is no custom Q; an empty one counts as 0.
        // A Q the row marks as not custom ("N") is the one the array's
        // pattern gives, computed again as the array is edited.
        const bool computedQ = m.gAntSys.q_factor_custom_ind.ToText().trimmed() == QLatin1String("N");
        if (m.gAntSys.q_Factor.vt != AmVariant::Null && q >= 0 && !computedQ) {
            m.gDA->CustomQ(true);
            m.gDA->Qo(q);
        }
        m.gDA->PkW(FieldNumber(m.gAntSys.Power));
        if (!m.gTowers.empty())
            m.gDA->Towers(m.gTowers);
        if (!m.gAugs.empty())
            m.gDA->Augs(m.gAugs);
        m.gND = std::make_unique<qvxAMField::ND>();
        m.gND->PkW(FieldNumber(m.gAntSys.Power));
        m.gND->Towers(m.gTowers);
        m.gStationLoaded = true;
        return true;
    } catch (...) {
        TrapCurrent("Class Module; AMStation: LoadStation Line:0");
        return false;
    }
}

void AMStation::SetClientApp(std::shared_ptr<const ComponentClientApp> ClientApp)
{
    if (ClientApp)
        ComponentErrTrap::SetClientApp(std::move(ClientApp));
}

void AMStation::Hide()
{
    try {
        UnloadForms();
    } catch (...) {
        TrapCurrent("Class Module; AMStation: Hide Line:0");
    }
}

void AMStation::Show()
{
    try {
        UnloadForms();
        Main();
    } catch (...) {
        TrapCurrent("Class Module; AMStation: Show Line:0");
    }
}

void AMStation::EditCancel()
{
    try {
        emit Cancel();
    } catch (...) {
        TrapCurrent("Class Module; AMStation: EditCancel Line:0");
    }
}

void AMStation::StationSave(AmFacility_Type& Fac, AmAntSys_Type& Sta, AmTowerArray& Twrs, AmAugArray& Augs)
{
    try {
        emit Save(Fac, Sta, Twrs, Augs);
    } catch (...) {
        TrapCurrent("Class Module; AMStation: StationSave Line:0");
    }
}

frmAMCreate* AMStation::Editor() { return Forms().create.data(); }

void Main()
{
    ModuleState& m = M();
    m.gResourceFolder = SettingsStore::instance().GetSetting(
        QStringLiteral("Common"), QStringLiteral("Folders"), QStringLiteral("ResourceFolder"),
        QString::fromStdString(ResourceFolder().string()));
    if (!m.gStationLoaded) {
        LoadDummyRec(SettingsStore::instance());
        m.gDA = std::make_unique<qvxAMField::DA>();
        m.gND = std::make_unique<qvxAMField::ND>();
        m.gDA->PkW(FieldNumber(m.gAntSys.Power));
        m.gDA->Towers(m.gTowers);
    }
    auto* editor = new frmAMCreate(gOwnerForm.data());
    Forms().create = editor;
    editor->show();
    const int towers = static_cast<int>(FieldNumber(m.gAntSys.tower_count));
    editor->optDirectional_Click(towers == 1 ? 0 : 1);
    editor->optDisp_Click(1);
    editor->optDisp_Click(0);
}

void UnloadForms()
{
    ComponentForms& f = Forms();
    // Companions first: each saves its place as it goes.
    for (QWidget* w : {static_cast<QWidget*>(f.tower.data()), static_cast<QWidget*>(f.augment.data()),
                       static_cast<QWidget*>(f.map.data()), static_cast<QWidget*>(f.ant.data())}) {
        if (w)
            delete w;
    }
    if (f.create) {
        f.create->Unload();
        // OK, Cancel and the close box end the editor from inside its own
        // events: it goes once they have returned, by the next turn of
        // whatever loop runs the events (a deferred delete waits for the
        // program's own loop, and a window left hidden till then outlives
        // the editor it was).
        f.create->hide();
        QTimer::singleShot(0, qApp, [doomed = QPointer<frmAMCreate>(f.create)] { delete doomed.data(); });
    }
    f = ComponentForms{};
}

}  // namespace amstation

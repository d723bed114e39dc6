// AMStation: the AM station editor component's public class. A host creates
// one, may hand it an owner window, the right to change the station and a
// station, and calls Show, which opens the modeless editor and returns. OK
// raises Save with the component's own records (the host may read and change
// them), Cancel, or closing the editor's window, raises Cancel; after either
// the component closes all its windows. Hide closes them without an event.
//
// The station, its engines and the windows belong to the component, not to
// one instance: the newest AMStation is the one whose events are raised.
#pragma once

#include "components/am/records/AmRecords.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace amstation {

class frmAMCreate;

class AMStation : public QObject {
    Q_OBJECT
public:
    explicit AMStation(QObject* parent = nullptr);
    ~AMStation() override;

    void setOwnerForm(QWidget* owner);
    bool Editable() const;
    void setEditable(bool editable);
    // Takes copies of the host's records and builds the engines from them.
    // A station whose counts exceed its arrays (or with values that are no
    // numbers) is refused with a message and changes nothing; false then.
    bool LoadStation(const AmFacility_Type& Facility, const AmAntSys_Type& Station, const AmTowerArray& Towers,
                     const AmAugArray& Augments);
    // The host's title and log folder for the error reports; nullptr keeps
    // the component's own.
    void SetClientApp(std::shared_ptr<const ComponentClientApp> ClientApp);
    void Hide();
    void Show();

    // Raised by the editor on the newest instance.
    void EditCancel();
    void StationSave(AmFacility_Type& Fac, AmAntSys_Type& Sta, AmTowerArray& Twrs, AmAugArray& Augs);

    // The open editor window (nullptr when none).
    static frmAMCreate* Editor();

signals:
    void Save(AmFacility_Type& Fac, AmAntSys_Type& Sta, AmTowerArray& Twrs, AmAugArray& Augs);
    void Cancel();
};

// The instance whose events the editor raises (the newest one alive).
AMStation* CurrentAMStation();
// The owner of the editor's companion windows.
QWidget* OwnerForm();

// modCreateAMStation.Main: opens the editor on the loaded or the default station.
void Main();
// Closes every window of the component (each saves its place).
void UnloadForms();

}  // namespace amstation

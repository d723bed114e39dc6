#pragma once
// "Select City Boundaries to Display": which places of the open job's places
// file (".mpl") have their boundaries drawn on the map's city boundary layer.
// The choice goes to the job's layer state as pairs of FIPS codes
// (state-county, place); on request the chosen places are also written to a
// new city-name database.

#include "app/map/files/JobMapFiles.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace modCityLic {

// "<job work folder>/<job file's base name>.mpl".
QString PlacesFilePath(const QString& jobWorkFolder, const QString& jobFilePath);
// "placename, ST (County County)", each field trimmed.
QString EntryText(const JobMapFiles::PlaceRecord& place);

}  // namespace modCityLic

class frmEditCityLic : public QDialog {
    Q_OBJECT
public:
    explicit frmEditCityLic(QWidget* parent = nullptr);
    ~frmEditCityLic() override;

    // Lists the job's places; those whose pair is among the given codes
    // (entries 1..k, index 0 ignored) start as selected.
    void Init(const std::vector<std::int32_t>& stateCounty, const std::vector<std::int32_t>& place);

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* Label1 = nullptr;
    QListWidget* lstCity = nullptr;
    QCheckBox* CkNameFile = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstSelected = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    const std::vector<JobMapFiles::PlaceRecord>& JobPlaces() const { return places_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Trap(const char* procedure);
    static void Move(QListWidget* from, QListWidget* to);
    std::vector<JobMapFiles::PlaceRecord> places_;   // 0-based; item data is the index
    QString placesFile_;
    bool closed_ = false;
};

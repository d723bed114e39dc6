#pragma once
// "Map Center Information:": what lies at the map's centre (position in the
// map's datum, elevation, average terrain, M3 conductivity) and how far the
// centre has moved from the job's site. It only displays; the map refreshes
// it after every recentring and the panel after a class change.

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QGroupBox;
class QPushButton;
class QVXLatLon;

namespace modMapCentreInfo {

// Elevations: one decimal, "Error" below -9900 (no terrain, void or an
// unsupported source).
QString ElevationText(float metres);
// Conductivity in millimhos per metre as a whole number, "???" below 1 or
// when there is no value (off the map, no lookup registered).
QString ConductivityText(std::optional<float> mmhos);
// 12 radials for class "DX", else 8.
int RadialCount(const QString& jobClass);

// The M3 conductivity at a NAD-27 point; the AM conductivity part registers
// it (nothing: shown as "???").
using ConductivityLookup = std::function<std::optional<float>(double lat27, double lon27)>;
void SetConductivityLookup(ConductivityLookup lookup);
const ConductivityLookup& Conductivity();

}  // namespace modMapCentreInfo

class frmInfoMapCenter : public QDialog {
    Q_OBJECT
public:
    explicit frmInfoMapCenter(QWidget* parent = nullptr);
    ~frmInfoMapCenter() override;
    static frmInfoMapCenter* Instance();

    void Form_Load();
    // Recomputes and shows every value.
    void SetVals();
    void QVXLatLon1_DblClick();

    QLabel* lblAMSL = nullptr;
    QLabel* lblHAT = nullptr;
    QLabel* lblDist = nullptr;
    QLabel* lblCond = nullptr;
    QGroupBox* fraPosition = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

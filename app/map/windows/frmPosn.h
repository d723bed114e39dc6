#pragma once
// "Recenter Map": moves the map centre to the picked point (or the current
// centre when none was picked) or back to the job's site, and shows how far
// the current centre lies from the site, coloured by distance.

#include "platform/tools/Nad83Place.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QVXLatLon;

namespace modRecenter {

// Offset box colours (0x00BBGGRR): white up to 44 km, yellow above, red
// above 60 km, judged on the number as shown (one decimal).
constexpr std::int32_t kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kRed = 0x0000FF;
std::int32_t OffsetColour(const QString& shown);
// At least three digits before the point, one after: 5.234 -> "005.2".
QString OffsetText(double km);

struct JobCentre {
    Nad83Place site;
    int scanRange_km = 0;
};
// The first row of the job's Information table, east positive whatever the
// job's service stores; nothing when the file or the row is missing.
std::optional<JobCentre> ReadJobCentre(const QString& jobDbPath, int mode);

// The proposed centre: the picked point when there is one, else the map's
// centre.
Nad83Place NewCentre(const std::optional<Nad83Place>& picked, const GeoPlace& mapCentre);

}  // namespace modRecenter

class frmPosn : public QDialog {
    Q_OBJECT
public:
    explicit frmPosn(QWidget* parent = nullptr);
    ~frmPosn() override;
    static frmPosn* Instance();

    void Form_Load();
    void UpdateFields();
    void cmdRecenter_Click();
    void cmdJobCenter_Click();
    void cmdExit_Click();
    void tbxOffset_Change();

    QGroupBox* fraNew = nullptr;
    QVXLatLon* QVXLatLonM = nullptr;
    QLineEdit* tbxOffset = nullptr;
    QLineEdit* tbxScanRange = nullptr;
    QGroupBox* fraJob = nullptr;
    QVXLatLon* QVXLatLonJ = nullptr;
    QPushButton* cmdRecenter = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdJobCenter = nullptr;

    std::int32_t OffsetBackColour() const { return offsetColour_; }
    // The new centre (what "New Center" recentres on).
    const Nad83Place& NewCentre() const { return newCentre_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Trap(const char* procedure);
    void Recentre(const GeoPlace& place);
    bool nad27_ = false;
    std::optional<modRecenter::JobCentre> job_;
    Nad83Place newCentre_;
    std::int32_t offsetColour_ = modRecenter::kWhite;
};

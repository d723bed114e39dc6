#pragma once
// frmProfile, "Terrain Profile": the program's one terrain profile window.
// It shows the profile of terrainprofile::Build between two points with the
// earth bulge, the line of sight, the first Fresnel zone, the distance and
// bearings and the Longley-Rice loss, follows the mouse with a read-out, and
// offers its options ("Profiler Options", frmProfileOptions). The printer and
// the CSV exports take what it shows.
//
// InstallProfileTool makes ProfileTool::Create answer tools that drive this
// window; every tool drives the same window.

#include "app/terrain/TerrainProfile.h"
#include "platform/tools/GeoPlace.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPagedPaintDevice;
class QPainter;

// The six profiler colours of section "Colors" (cLOS, cFresnel, cRange,
// cElevation, cStrobe, cLRMarker).
struct ProfileColours {
    QColor sight, fresnel, range, elevation, cursor, markers;
    static ProfileColours Read();
};

// Draws a profile into a rectangle of any painter (screen or printer).
// cursor_km < 0 draws no cursor.
void PaintProfile(QPainter& p, const QRectF& area, const terrainprofile::Profile& prof,
                  const terrainprofile::Options& o, const ProfileColours& c, double cursor_km = -1);

class ProfileGraph : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const terrainprofile::Profile* profile = nullptr;
    const terrainprofile::Options* options = nullptr;
    ProfileColours colours = ProfileColours::Read();
    double cursor_km = -1;
    std::function<void(double x_km)> mouseMoved;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

class frmProfile : public QWidget {
    Q_OBJECT
public:
    explicit frmProfile(QWidget* parent = nullptr);
    ~frmProfile() override;

    // The open window, or nullptr; create makes one when there is none.
    static frmProfile* Instance(bool create);

    // Builds and shows the profile from A to B (NAD-83); a request the
    // profile cannot serve is told in a message and leaves the window as it
    // was. True when a profile is shown.
    bool DrawProfile(double latA, double lonA, double latB, double lonB);
    // Builds the profile again with the options as they are now stored.
    bool Redraw();
    void SetDatum(Datum datum);
    void SetShowOptionsButton(bool visible);
    bool HasProfile() const { return profile_.has_value(); }
    const terrainprofile::Profile* Profile() const { return profile_ ? &*profile_ : nullptr; }
    const terrainprofile::Options& Options() const { return options_; }

    bool PrintTo(QPagedPaintDevice& device);
    QString ExportTo(const QString& path, bool itmArray);

    void cmdOptions_Click();
    void Picture1_MouseMove(double x_km);

    ProfileGraph* Picture1 = nullptr;
    QLabel* lblA = nullptr;
    QLabel* lblB = nullptr;
    QLabel* lblPath = nullptr;
    QLabel* lblSight = nullptr;
    QLabel* lblLoss = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblCursor = nullptr;
    QPushButton* cmdOptions = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void Fill();
    QString PointText(double lat, double lon, float h) const;
    std::optional<terrainprofile::Profile> profile_;
    terrainprofile::Options options_;
    Datum datum_ = Datum::NAD83;
};

// "Profiler Options": frequency, k factor, the two antenna heights and the
// terrain source. OK stores them (section "Profile") and redraws an open
// profile; values the profile cannot use are refused with the reason.
class frmProfileOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmProfileOptions(QWidget* parent = nullptr);
    void cmdOK_Click();
    // The dialog's modal run; tests replace it to answer the dialog.
    static std::function<void(frmProfileOptions&)>& ModalDriverForTesting();
    void ShowModal();

    QLineEdit* txtFreq = nullptr;
    QLineEdit* txtK = nullptr;
    QLineEdit* txtHeightA = nullptr;
    QLineEdit* txtHeightB = nullptr;
    QComboBox* cboTerrain = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Makes ProfileTool::Create answer tools over frmProfile.
void InstallProfileTool();

#pragma once
// frmRadProfile, "Radial Profile": the terrain profile of one radial of a
// HAAT star (gHATRadInfo), raised by the earth bulge for an effective earth
// radius of 4/3 of the real one, with four height levels, three distance
// marks, the end points, range and bearing, the extremes and average, and a
// read-out of distance and elevation under the mouse.
//
// The opener sets gCallerTag to "<radial index>:<opener's window name>",
// shows the window modally (ShowModal) and restores gCallerTag.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <vector>

// The numbers of one profile drawing, free of widgets.
struct RadialProfileModel {
    static constexpr double kLength_km = 13.0;
    // The earth radius in metres.
    static constexpr long kEarthRadius_m = 6370997;

    int P = 0;                 // points per radial (Con_NumPoints)
    double step = 0;           // km between points: kLength_km / (P - 1), the last at the end
    std::vector<float> heights;  // points 1..P at 0..P-1
    std::vector<float> bulge;
    float maxH = 0, minH = 0, avg = 0, cMax = 0, cMin = 0;
    float bottom = 0, top = 0;

    // bulge of each point for an effective radius of 4/3 R.
    void Curvature();
    // maxH, minH, avg (from a whole-number running sum), cMax, cMin.
    void MinMaxAv();
    // bottom and top of the drawing.
    void Extent();
    // The height levels (value and label), the search for round values
    // included.
    std::vector<int> Levels() const;
    // Read-out at X km: terrain elevation without the bulge; false beyond the
    // last segment.
    bool ReadOut(double x_km, float& elevation, float& withBulge) const;
};

class ProfilePicture : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const RadialProfileModel* model = nullptr;
    int numPoints = 0;         // points computed on the radial; the rest is drawn red
    bool haveMarker = false;
    QPointF marker;            // km, m
    std::function<void(double x_km)> mouseMoved;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

class frmRadProfile : public QDialog {
    Q_OBJECT
public:
    explicit frmRadProfile(QWidget* parent = nullptr);
    ~frmRadProfile() override;

    void ShowModal();
    static std::function<void(frmRadProfile&)>& ModalDriverForTesting();

    void Picture1_MouseMove(double x_km);
    void cmdExit_Click();

    int RadialIndex() const { return r_; }
    int NumRads() const { return n_; }
    const RadialProfileModel& Model() const { return model_; }

    ProfilePicture* Picture1 = nullptr;
    QLabel* lblCurPosn = nullptr;
    QLabel* lblCurHt = nullptr;
    QLabel* lblSLat = nullptr;
    QLabel* lblSLon = nullptr;
    QLabel* lblSAMSL = nullptr;
    QLabel* lblELat = nullptr;
    QLabel* lblELon = nullptr;
    QLabel* lblEAMSL = nullptr;
    QLabel* lblDist = nullptr;
    QLabel* lblAzd = nullptr;
    QLabel* lblMaxHt = nullptr;
    QLabel* lblMinHt = nullptr;
    QLabel* lblAvHt = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();
    void drawLine();

    int r_ = 0;
    int n_ = 0;
    bool loaded_ = false;
    bool drawing_ = false;
    bool pending_ = true;
    QString datum_;
    RadialProfileModel model_;
};

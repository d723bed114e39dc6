// frmCalcContour, "Contour Calculator": relates HAAT (m), ERP (kW), field
// strength (dBu) and distance (km) on the FCC curves. The user sets three of
// them, the channel and the curve set; the window finds the fourth. It needs
// no job.
#pragma once

#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The channel entry: a channel number, a service switch (0 FM channels
// 200-300, 1 TV channels 2-69), the channel's frequency text and chanChange.
class DispChannel03 : public QWidget {
    Q_OBJECT
public:
    explicit DispChannel03(QWidget* parent = nullptr);
    std::int16_t Channel() const;
    void SetChannel(int channel);
    int Service() const { return service_; }
    void SetService(int service);
    QString FrequencyText() const;

signals:
    void chanChange();

private:
    void Show();
    QSpinBox* spin_ = nullptr;
    QLabel* freq_ = nullptr;
    int service_ = 0;
};

class frmCalcContour : public QDialog {
    Q_OBJECT
public:
    explicit frmCalcContour(QWidget* parent = nullptr);
    ~frmCalcContour() override;

    int Find() const { return find_; }
    int Curve() const { return curve_; }

    // Clicks on the four value labels, in the order HAAT, ERP, dBu, distance.
    void ValueLabel_Click(int index);
    void optCalc_Click(int index);
    void optCurve_Click(int index);
    void CalcResults2();

    DispChannel03* DispChannel2 = nullptr;
    std::array<QRadioButton*, 3> optCurve{};
    QLabel* lblHAAT2 = nullptr;
    QLabel* lblERP2 = nullptr;
    QLabel* lbldBu2 = nullptr;
    QLabel* lblDist2 = nullptr;
    std::array<QPushButton*, 4> optCalc{};
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int curve_ = 0;
    int find_ = 0;
};

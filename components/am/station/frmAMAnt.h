// frmAMAnt, "AM Antenna Pattern:": the horizontal pattern of the station
// being edited as a polar plot, the list of its fields at every 5 degrees and
// its RMS, RSS, Q and RSS/RMS. It owns the elevation angle the editor's
// recalculation computes at (Eld); the slider only magnifies the plot.
#pragma once

#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class qvXAntDisp;

namespace amstation {

class frmAMAnt : public QWidget {
    Q_OBJECT
public:
    explicit frmAMAnt(QWidget* parent = nullptr);
    ~frmAMAnt() override;

    // The list, the plot and the four figures from the module's pattern values.
    void UpdateList();
    int Eld() const;
    void setEld(int deg);
    void UpDownEld_Change();
    void AntDisp_AzChange(float az, double value);

    // The list's lines: azimuth, a tab, the field ("####0.0###"), CR LF.
    static QString FieldListText(const std::array<float, 72>& field);
    // 360 relative values: each computed field over `scale`, straight lines
    // between them (355 to 359 degrees run back towards 0).
    static std::vector<double> Interpolate(const std::array<float, 72>& field, double scale);
    // "RSS/RMS": three decimals, "000.000" without an RMS above 0.
    static QString RatioText(double erss, double rms);

    QSlider* Slider1 = nullptr;
    qvXAntDisp* AntDisp = nullptr;
    QPlainTextEdit* TFieldList = nullptr;
    QLabel* lbEld = nullptr;
    QLabel* lbRMS = nullptr;
    QLabel* lbRSS = nullptr;
    QLabel* lbQo = nullptr;
    QLabel* lbRSS_RMS = nullptr;
    QSpinBox* UpDownEld = nullptr;
    double mFieldScale = 0;
};

}  // namespace amstation

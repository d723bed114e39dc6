// frmContourAMAsk, "Add AM Contour Type:": the modal choice of the AM
// contours to compute for one station: user levels (ten fixed, two free,
// each with its map colour) or the proposed station's interference
// contours. The answer goes back through the settings section "AMContour"
// (PSel, CSel, CVal, CCol, Con_Cancel, Con_Proposed), which the contour
// request reads once the dialog has closed.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

class frmContourAMAsk : public QDialog {
    Q_OBJECT
public:
    explicit frmContourAMAsk(QWidget* parent = nullptr);
    ~frmContourAMAsk() override;

    // A level as the check boxes show it: "0.005 mV/m", "25.00 mV/m",
    // "1000  mV/m" (by the level's whole part).
    static QString FormatMvm(float level_mVm);
    // The leading number of a text (blanks inside skipped) as plain decimal
    // text; "0" when there is none.
    static QString LeadingLevel(const QString& text);

    void InitMe();
    void UpdateMe();
    void cmdOK_Click();
    void cmdCancel_Click();
    void lbColor_DblClick(int j);

    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* frames = nullptr;
    std::array<QCheckBox*, 12> cbxContourVal{};
    std::array<QPushButton*, 12> lbColor{};
    std::array<QLineEdit*, 12> tbxUserVal{};  // 10 and 11 only
    std::array<QCheckBox*, 7> cbxContourProp{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;  // the close box does nothing: OK or Cancel answer
    // Esc is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetSwatch(int j, std::int32_t color);
    std::array<std::int32_t, 12> colors_{};
    bool cancelled_ = true;
    bool proposed_ = false;
};

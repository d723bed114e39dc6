#pragma once
// "AM Antenna Pattern:": shows one AM station's horizontal pattern, 72
// fields at 5-degree steps, as a list and on the pattern display
// (normalised to the largest value, one value per degree). It only
// displays; the AM search results fill gAMAntField and call updateList.
#include <QDialog>
#include <QString>

#include <array>

class QPlainTextEdit;
class QPushButton;
class qvXAntDisp;

namespace amant {
// Fields at azimuths 0, 5, ..., 355 degrees, in any unit.
std::array<float, 72>& gAMAntField();
// A field in the list's form: at least one and at most four decimals.
QString FieldText(float v);
// The 360 display values: normalised to the largest field (1 when that is
// 0), straight lines between the 5-degree points, 355 running into 0.
std::array<double, 360> DisplayValues(const std::array<float, 72>& field);
}  // namespace amant

class frmAMAnt : public QDialog {
    Q_OBJECT
public:
    explicit frmAMAnt(QWidget* parent = nullptr);
    ~frmAMAnt() override;

    // An identifier of the pattern shown, kept for the caller.
    QString TID;
    // The list and the display from gAMAntField; the caret stays put.
    void updateList();
    void cmdClose_Click();
    // The list as text, one "azimuth<tab>field" line each ended by CR LF.
    QString ListText() const;

    qvXAntDisp* AntDisp = nullptr;
    QPlainTextEdit* TFieldList = nullptr;
    QPushButton* cmdClose = nullptr;
};

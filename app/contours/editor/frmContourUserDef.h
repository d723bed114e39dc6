// frmContourUserDef, "Manual Contour:": an FM contour made by hand (twelve
// typed distances, a line, a circle or a contour file) added to the job's
// current contour group on Apply.
#pragma once

#include "app/contours/editor/ManualContour.h"

#include <QDialog>

#include <array>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

class frmContourUserDef : public QDialog {
    Q_OBJECT
public:
    explicit frmContourUserDef(QWidget* parent = nullptr);

    void cmdApply_Click();
    void cmdCircle_Click();
    void cmdLine_Click();
    // OK: every number box shown read (a refused one keeps the window open),
    // then Apply where an edit waits, then the window closes.
    void cmdOK_Click();
    void cmdOpen_Click();
    // Reads a contour file into the dialog; false (after saying why) when it cannot.
    bool OpenFile(const QString& path);

    // The centre in the map's datum, as the window opens over it.
    QVXLatLon* Center = nullptr;
    QGroupBox* fraCenter = nullptr;
    QLineEdit* tbxID = nullptr;
    QLineEdit* tbxCurve = nullptr;
    QLineEdit* tbxField = nullptr;
    std::array<QRadioButton*, 2> OptField{};
    QPushButton* LblColor = nullptr;
    std::array<QLineEdit*, 12> tbxDistToCont{};
    QLineEdit* tbxLineAz = nullptr;
    QLineEdit* tbxLineLenght = nullptr;
    QLineEdit* tbxRadius = nullptr;
    QPushButton* cmdSwitch = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QGroupBox* fra12pt = nullptr;
    QGroupBox* fraLCF = nullptr;

    ManualContourModel model;

private:
    // The constructor's steps.
    void BuildTwelvePoints(QGridLayout* grid);
    void BuildLineCircleFile(QGridLayout* grid);
    void ConnectControls();
    void DeclareBoxes();
    void ShowOpening();
    // The field box's caption and range in the unit chosen.
    void DeclareField();
    bool BoxesTakeTheirText();
    void ShowColor();
    void ShowTyped();
    std::int32_t color_ = 65280;
    double fieldValue_ = 54.0;
    bool nad27_ = false;
    bool busy_ = false;
};

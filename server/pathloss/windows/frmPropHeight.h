// "Antenna Height:": the transmitter's radiation centre above mean sea level, typed directly
// (preferred method) or as the site elevation plus the height above ground (secondary method),
// with the terrain's elevation at the site offered ("Use DEM"). The result travels back in the
// shared SiteValues: SiteElevation of -500 or more means AntAMSL holds the height; Cancel sets
// SiteElevation to -999 and only hides the dialog, so a reopening shows it as left.
#pragma once

#include "server/pathloss/windows/DialogValues.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pathloss {

class frmPropHeight : public QDialog {
    Q_OBJECT
public:
    frmPropHeight(SiteValues& values, ElevationLookup lookup, const QString& client_app, QWidget* parent = nullptr);

    // Refills the site boxes for the current site; false when no terrain covers it.
    bool AddNewSite();
    void UpdateForm();
    // Each box's acceptance; false when the value is refused. A text that is not one whole number
    // ("5abc", "2OOO") is never taken; it is refused by the box's name when `tell` (at OK, and
    // when the site box is left), and only not taken while it is being typed ("-", "1e").
    bool ValidateAMSL(bool tell = false);
    bool ValidateAGL(bool tell = false);
    bool ValidateSite();
    void SelectMethod(int index);
    void UseDEM();
    void OK();
    void Cancel();

    QRadioButton* optSelectMethod[2] = {nullptr, nullptr};
    QGroupBox* fraLeftHeight = nullptr;
    QGroupBox* fraSite = nullptr;
    QGroupBox* fraRightHeight = nullptr;
    QLineEdit* tbxAMSL = nullptr;
    QLineEdit* tbxSite = nullptr;
    QLineEdit* tbxAGL = nullptr;
    QLabel* lblSite = nullptr;
    QPushButton* cmdDigital = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    float HeightAGL = 0.0f;

protected:
    void reject() override;  // Esc and the close box: Cancel

private:
    void SetBox(QLineEdit* box, const QString& text);
    std::optional<double> Typed(QLineEdit* box, bool tell);

    SiteValues& v_;
    ElevationLookup lookup_;
    QString clientApp_;
    QString lastEdit_;
    bool updating_ = false;
    bool aglWarned_ = false;
    QLineEdit* lastTyped_ = nullptr;
};

}  // namespace pathloss

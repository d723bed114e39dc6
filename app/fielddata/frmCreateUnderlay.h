// "Register New Underlay": one of the user's bitmaps with the north-east and
// south-west corners of the area it shows becomes an underlay file. The
// window stays open for the next registration until Close.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXLatLon;

namespace underlaywin {

class frmCreate : public QDialog {
    Q_OBJECT
public:
    explicit frmCreate(QWidget* parent = nullptr);

    QLineEdit* tbxBMPFile = nullptr;
    QPushButton *cmdBrowse, *cmdOK, *cmdCancel;
    QVXLatLon *LatLonNE, *LatLonSW;
    QRadioButton* Res[3];

    // The registration; the written path, or empty when nothing was written.
    QString MakeUserUnderlayJob();
    // Runs after each registration (the program re-lists its underlays).
    std::function<void()> registered;

public slots:
    void cmdBrowse_Click();
    void Res_Click(int index);
};

}  // namespace underlaywin

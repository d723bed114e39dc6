// "Import Field Measurements:": turns a receiver export or a user's
// comma-separated file into a data set in the field measurement folder.
// One instance serves every showing; "Done" hides it and keeps its choices.
#pragma once

#include "components/mapdata/fielddata/FieldFiles.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fieldwin {

class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4, *Frame5, *Frame6;
    QRadioButton* optDataSource[3];   // 0 "User File", 1 "Nav-100", 2 "Nav-HD"
    QRadioButton* optUnits[3];        // "dB(mW)", "dB(mV/m)", "Other"
    QLineEdit *tbxLatCol, *tbxLonCol, *tbxDataCol, *tbxFreqCol;
    QPushButton *cmdOpen, *cmdOK;

    QString InputFile;
    bool FileOpened = false;
    int SourceIndex = 1;
    int UnitsIndex = 0;

    // The frequency choice of the import (the "Include Data:" window by
    // default): true when it closed; the working data then holds the kept points.
    std::function<void()> chooseFrequencies;

    // The save dialog: the chosen path, empty when cancelled.
    QString GetFDDialog(const QString& defFile);
    // The import of InputFile with the choices made; the written path, or
    // empty when nothing was written.
    QString ImportStep();

public slots:
    void optDataSource_Click(int index);
    void cmdOpen_Click();
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool ColDataOK();
    QString Convert(const fielddata::ConvertedInput& in, const fielddata::DataFileHeader& header);
};

}  // namespace fieldwin

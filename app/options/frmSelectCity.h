#pragma once
// "Select Cities": where the map's city layer takes its cities (the census
// place database sorted by population, or a city file) and, for the census,
// how many large and small cities it draws. OK stores the four keys of
// section Map; the map reads them each time it draws its cities.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmSelectCity : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectCity(QWidget* parent = nullptr);

    // Starts the city-file builder of the map data; while none is set the
    // "Create New City File..." button is disabled.
    static void SetCityFileBuilder(std::function<void()> builder);

    QRadioButton* optCensus = nullptr;     // "Use Census Database, Sorted by population."
    QRadioButton* optUserFile = nullptr;   // "Use City File."
    QComboBox* cboCityCount = nullptr;
    QComboBox* cboTownCount = nullptr;
    QLineEdit* tbxUserFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdMakeCityFile = nullptr;
    QPushButton* cmdOK = nullptr;

    QString PutMDBDialog();
    void cmdBrowse_Click();
    // Stores the choices and closes; a count that is not a whole number in
    // its box's range is refused with a message naming the box, and nothing
    // is stored.
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
};

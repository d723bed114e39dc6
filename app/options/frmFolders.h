#pragma once
// frmFolders, "Folders": the program's data folders of FolderTable (section
// "Folders" under "Common", shared with the path-loss server and the
// components). Each row can be typed or browsed; a terrain row is the user's
// own folder, with the package's folder, read after it, shown beneath; OK refuses a folder that
// does not exist unless the user has it made. frmItmOptions, "ITM Options":
// the Longley-Rice parameters (section "ITM") the coverage requests and the
// terrain profile start from.

#include "platform/itm/itm.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QComboBox;
class QPushButton;

namespace folderoptions {

struct FolderRow {
    const char* key;       // the setting under "Common"/"Folders"
    const char* caption;
};
// The rows in the order shown.
const std::vector<FolderRow>& Rows();
// The folder a row holds now (FolderTable's answer, default included); for a
// terrain row the user's own folder, read first.
QString Current(const char* key);
// For a terrain row, the package's folder read after the user's (shown under
// the row, never replaced by a choice); empty for any other row.
QString Shipped(const char* key);
// Folders that do not exist, as "caption: path" lines (an empty text is a
// folder left to its default and is not checked).
QStringList Missing(const std::vector<std::pair<FolderRow, QString>>& chosen);

// The Longley-Rice parameters of section "ITM", as stored (fractions for
// the confidence and the time).
struct ItmValues {
    int polarization = 0;      // iHor: 0 horizontal, 1 vertical
    int climate = 5;           // iRadioClimate 1..7
    double dielectric = 15;    // dDielectric
    double conductivity = 0.005;  // dCond, S/m
    double refractivity = 301; // dSurfRef, N-units
    double confidence = 0.5;   // dConfidence
    double reliability = 0.5;  // dReliability
};
// The ground constants the window takes: from the least the Longley-Rice
// model takes to the greatest a path-loss job's name codes (100), past the
// permittivity of fresh water (about 81) and the conductivity of sea water
// (about 5 S/m).
inline constexpr valuerange::Range kDielectric{itm::kPermittivity.least, 100};
inline constexpr valuerange::Range kConductivity{itm::kConductivity_S_m.least, 100, itm::kConductivity_S_m.aboveLeast};
ItmValues ReadItm();
void SaveItm(const ItmValues& v);
// The first value out of the model's range, as a message; empty when all
// are usable.
QString CheckItm(const ItmValues& v);

}  // namespace folderoptions

class frmFolders : public QDialog {
    Q_OBJECT
public:
    // cacheOnly shows the cache folder alone (Options > "Cache...").
    explicit frmFolders(bool cacheOnly = false, QWidget* parent = nullptr);
    // True when the folders were stored.
    bool cmdOK_Click();
    static std::function<void(frmFolders&)>& ModalDriverForTesting();
    void ShowModal();

    std::vector<std::pair<folderoptions::FolderRow, QLineEdit*>> txtFolder;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

class frmItmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmItmOptions(QWidget* parent = nullptr);
    bool cmdOK_Click();
    static std::function<void(frmItmOptions&)>& ModalDriverForTesting();
    void ShowModal();

    QComboBox* cboPolarization = nullptr;
    QComboBox* cboClimate = nullptr;
    QLineEdit* txtDielectric = nullptr;
    QLineEdit* txtConductivity = nullptr;
    QLineEdit* txtRefractivity = nullptr;
    QLineEdit* txtConfidence = nullptr;
    QLineEdit* txtReliability = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

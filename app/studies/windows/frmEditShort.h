#pragma once
// The short-station dialog: the main technical values of one FM station of
// the open job, changed in place and saved as a user-edited station ("ED")
// under a new application id.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QVXLatLon;

// The values of an fm_data row as the dialog holds them. `mark` is the
// hidden or flag character in front of the stored call sign ("" for none).
struct ShortStationValues {
    QString call;
    QString mark;
    int chan = 0;
    QString cls;
    QString iclass;
    std::optional<double> erp;   // the largest of the three usable ERPs
    QString erpStored;           // as stored, when one of them is no power a study can use
    double haat = 0, amsl = 0;
    double lat = 0, lonEast = 0;
};

// The ERP box's text: a power no study can use as stored, else the figure.
QString ShortErpText(const ShortStationValues& v);

std::optional<ShortStationValues> ReadShortStation(const QString& jobDb, std::int32_t key);
// Saves the row under the next user application id with app_service "ED",
// writing only the values that differ from `before` (one ERP edit sets all
// three ERP columns), all in one transaction. Nullopt when the row is gone.
std::optional<std::int32_t> CommitShortStation(const QString& jobDb, std::int32_t key, const ShortStationValues& before,
                                               const ShortStationValues& after);
// The international class a chosen FM class brings with it.
QString IntlClassFor(const QString& fmClass);

class frmEditShort : public QDialog {
    Q_OBJECT
public:
    frmEditShort(const QString& jobDb, std::int32_t key, QWidget* parent = nullptr);
    // The key of the row as it now stands (the new key after a commit).
    std::int32_t RecKey() const { return recKey_; }
    ShortStationValues Held() const;
    void cmdReplace_Click();

    QLineEdit* txtCallSign = nullptr;
    QSpinBox* DispChannel1 = nullptr;
    QComboBox* cboClass = nullptr;
    QComboBox* cboIClass = nullptr;
    QLineEdit* txtERP = nullptr;
    QLineEdit* txtHAAT = nullptr;
    QLineEdit* txtAMSL = nullptr;
    // The site as the job's table holds it, NAD 83.
    QVXLatLon* Site = nullptr;

protected:
    void done(int r) override;

private:
    // Each height or power box the user changed, and the site, read through its declared
    // range; false (the box told and given the focus) when one is no value.
    bool ReadEditedBoxes();
    // The site shown, or the one read when the control holds none.
    std::pair<double, double> SiteShown() const;

    QString db_;
    std::int32_t recKey_;
    ShortStationValues read_;
    // The height the user typed last: the other follows it, so a refusal
    // names the one typed.
    QLineEdit* typedHeight_ = nullptr;
    bool haveRow_ = false;
    bool syncing_ = false;
    QString chosenClass_;   // the class list's last class taken
};

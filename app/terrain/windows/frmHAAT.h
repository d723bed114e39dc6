#pragma once
// frmHAAT, "Site Elevation": the modal dialog in which the user settles the
// heights of a proposed station at the job centre. It reads the ground
// elevation there and the average terrain on 8 or 12 radials (through the
// radial picker), takes a site elevation, and the antenna height as AGL,
// AMSL or HAAT, keeping the three consistent. Where the job has a station
// of its own at the site (a TV job), the heights start from its antenna and
// "Reference" gives that antenna back instead of an FM class's height.
//
// Openers set gCallerTag, call ShowModal, read Site_AMSL (-999: cancelled),
// Site_HAT, Ant_AMSL, Ant_AGL and the texts of tbxHAAT / tbxAMSL, and delete
// the dialog. After an accepted dialog gHATRadInfo holds the radials.
#include "app/terrain/HATRadInfo.h"
#include "platform/tools/Range.h"
#include "app/terrain/TerrainUi.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <optional>

class frmHAAT : public QDialog {
    Q_OBJECT
public:
    explicit frmHAAT(QWidget* parent = nullptr);
    ~frmHAAT() override;

    float Site_AMSL = 0;
    float Site_HAT = 0;
    float Ant_AMSL = 0;
    float Ant_AGL = 0;

    // Loads (runs NewSite, with the radial picker) and shows modally.
    void ShowModal();
    static std::function<void(frmHAAT&)>& ModalDriverForTesting();

    // The terrain source the dialog reads: Con_TRes rounded, below 0 taken
    // as 0; the codes 0-3 and 7-9 as they are; 4-6 and above 9 as 3.
    static int TerrainCode();
    // The reference HAAT (m) of an FM class (47 CFR 73.211(b)(1) and the
    // program's class table): 0 for an unknown class.
    static int ReferenceHaat(const QString& fmClass);

    bool tbxAGL_Validate();
    bool tbxAMSL_Validate();
    bool tbxHAAT_Validate();
    bool tbxSite_Validate();
    void cmdDigital_Click();
    void cmdRef_Click();
    void cmdWarn_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblHAT = nullptr;
    QLabel* lblSite = nullptr;
    QLineEdit* tbxSite = nullptr;
    QPushButton* cmdDigital = nullptr;
    QPushButton* cmdWarn = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* tbxAGL = nullptr;
    QLineEdit* tbxAMSL = nullptr;
    QLineEdit* tbxHAAT = nullptr;
    QPushButton* cmdRef = nullptr;
    QLabel* lblAGL = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    bool NewSite();
    void updateForm();
    bool ValidateBox(QLineEdit* box, const valuerange::Range& range, const char* name, bool once);
    void WriteBox(QLineEdit* box, float value);

    // Writes the own station's antenna height into its box (AMSL, else
    // AGL); false when there is none.
    bool TakeOwnAntenna();

    // The antenna as it stood when the user entered a box: a number refused
    // for its decimal comma takes back what its first digits computed
    // ("130" of "130,5") while it was typed.
    struct Antenna {
        QLineEdit* box = nullptr;
        QString agl, amsl, haat;
        float antAMSL = 0, antAGL = 0, haat_m = 0;
        bool okEnabled = false;
        const QString& TextOf(const QLineEdit* b, const QLineEdit* aglBox, const QLineEdit* amslBox) const
        {
            return b == aglBox ? agl : b == amslBox ? amsl : haat;
        }
    };
    void RestoreAntenna(const QLineEdit* refusedIn);

    std::optional<TerrainUiHooks::OwnAntenna> own_;
    std::optional<Antenna> entered_;
    // The text last refused for its comma: said once, not again as the box is left.
    QString refused_;
    float haat_ = 0;
    QString lastBox_;
    bool updating_ = false;
    bool aglWarned_ = false;
    // A box refusing its text takes the focus back; the box that loses it
    // then is not being left by the user and is not checked.
    bool takingFocusBack_ = false;
    void TakeFocusBack(QLineEdit* box);
    bool loaded_ = false;
    std::array<HATRadInfo, 12> rads_{};
};

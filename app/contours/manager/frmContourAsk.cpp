/*
 * Asks which kind of contour, numbered 0 to 10, a request should add and with which options, and
 * leaves the answer in the contour settings. The constructor builds four pages of choices and then
 * runs InitMe, which loads the stored values, greys what this request cannot take and replaces a
 * remembered kind that is not available. The click handlers keep the members in step with the
 * controls, and OK has UpdateMe write them. "Con_Proposed", "Con_Affected" and the engine's
 * request record must be set before the dialog is constructed, because InitMe reads them there.
 */
#include "app/contours/manager/frmContourAsk.h"

#include "app/contours/ContourChoice.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/terrain/modPropagation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

void AskTrap(const char* procedure) { companion::Trap("frmContourAsk", procedure); }

int SettingInt(const char* key, const char* def)
{
    // Cut toward zero, not rounded: a stored "1.9" counts as 1.
    return static_cast<int>(std::trunc(ContourSettingNumber(QString::fromLatin1(key), QString::fromLatin1(def))));
}

// Booleans as the engine writes them ("True"/"False"); numbers count as their value.
bool SettingBool(const char* key, bool def)
{
    const QString t = ContourSetting(QString::fromLatin1(key), def ? QStringLiteral("True") : QStringLiteral("False"))
                          .trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Only texts other than the two words get here. "0" gives false and "-1" gives true; an empty
    // or unreadable text leaves ok false and yields the default.
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v != 0 : def;
}

void Save(const char* key, const QString& value) { SaveContourSetting(QString::fromLatin1(key), value); }
void Save(const char* key, int value) { Save(key, QString::number(value)); }

// The include boxes, in the order of the engine's include flags: the page
// each stands on and its caption. The setting and its default are the
// engine's own, so a box shows what the engine takes for it.
struct AskIncludeBox {
    // Index into Frame1: 0 Domestic, 1 Mexican, 2 Canadian, 3 Puerto Rican.
    std::size_t frame;
    const char* caption;
};
// The position in this table is the include flag's number, and the same index addresses
// cbxInclude, includeValues_ and IntChoiceKey. Entries therefore cannot be moved to suit the
// layout: the Canadian boxes are 3 and 4, the Mexican ones 5 to 7, although the Mexican page comes
// first.
constexpr AskIncludeBox kAskIncludes[8] = {{0, "Include Interfering for Class B"},
                                           {0, "Include Interfering for Class B1"},
                                           {0, "Include Interfering for Non-B's"},
                                           {2, "Include Interfering for Class C"},
                                           {2, "Include Interfering for Other Classes"},
                                           {1, "Include Interfering for Class B"},
                                           {1, "Include Interfering for Class B1"},
                                           {1, "Include Interfering for Non-B's"}};
// Stops the build when the engine's flag numbers shift. The table is matched by position only, so
// each box would otherwise set some other flag.
static_assert(IntB == 0 && IntB1 == 1 && IntOther == 2 && IntC_Can == 3 && IntOther_Can == 4 && IntB_Mex == 5 &&
              IntB1_Mex == 6 && IntOther_Mex == 7);
// The Puerto Rican boxes: caption and setting.
constexpr std::pair<const char*, const char*> kAskPRBoxes[6] = {{"Co-Channel Contours.", "Con_CoChan_PR"},
                                                                {"First Adjacent Contours.", "Con_FirstAdj_PR"},
                                                                {"Second/Third Adjacent Contours", "Con_23Adj_PR"},
                                                                {"Include Class B Contours.", "Con_IncB_PR"},
                                                                {"Include Class B1 Contours.", "Con_IncB1_PR"},
                                                                {"Include Class A Contours.", "Con_IncA_PR"}};

}  // namespace

frmContourAsk::frmContourAsk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContourAsk"));
    setWindowTitle(QStringLiteral("Add Contour Type:"));
    TabStrip1 = new QTabBar(this);
    // Each row holds caption, key and tooltip. VisibleFrame goes by the key, so a caption can be
    // reworded freely while a changed key would send its tab to the Domestic page.
    const char* tabs[4][3] = {{"Domestic", "Domestic", "Insert Domestic Rule Contours"},
                              {"Mexican", "Mexican", "Insert Mexican Rule Contours"},
                              {"Canadian", "Canadian", "Insert Canadian Rule Contours"},
                              {"Puerto Rican", "PuertoRican", "Insert Puerto Rican Rule Contours"}};
    for (auto& t : tabs) {
        const int i = TabStrip1->addTab(QString::fromLatin1(t[0]));
        TabStrip1->setTabData(i, QString::fromLatin1(t[1]));
        TabStrip1->setTabToolTip(i, QString::fromLatin1(t[2]));
    }
    auto* pages = new QStackedLayout;
    std::array<QVBoxLayout*, 4> lay{};
    for (std::size_t f = 0; f < 4; ++f) {
        Frame1[f] = new QGroupBox(QStringLiteral("Add This type of Contour to the List:"), this);
        lay[f] = new QVBoxLayout(Frame1[f]);
        pages->addWidget(Frame1[f]);
    }
    // The index is the contour kind stored as "Con_Default"; the frame is only the page it stands
    // on. Buttons appear in the order of the calls, so kind 2 can stand above kind 0.
    auto opt = [this, &lay](int index, std::size_t frame, const char* caption) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), Frame1[frame]);
        b->setAutoExclusive(false);   // one choice across the four frames, kept by optContour_Click
        optContour[static_cast<std::size_t>(index)] = b;
        lay[frame]->addWidget(b);
        // Qt emits clicked for user action but not for setChecked, so InitMe can tick a button
        // without running the handler.
        connect(b, &QRadioButton::clicked, this, [this, index] { optContour_Click(index); });
    };
    auto box = [this, &lay](QCheckBox*& b, std::size_t frame, const char* caption, bool indent) {
        b = new QCheckBox(QString::fromLatin1(caption), Frame1[frame]);
        if (indent)
            b->setContentsMargins(20, 0, 0, 0);
        lay[frame]->addWidget(b);
    };
    // Half-open range: includes(0, 3) adds boxes 0, 1 and 2.
    auto includes = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            box(cbxInclude[i], kAskIncludes[i].frame, kAskIncludes[i].caption, true);
    };
    const char* pairP = "Protected/Interfering Pair (Proposed)";
    const char* pairA = "Protected/Interfering Pair (Affected)";
    // Domestic
    opt(2, 0, pairP);
    includes(0, 3);
    opt(0, 0, pairA);
    opt(4, 0, "70dBu 60dBu 54dBu (F50:50)");
    opt(5, 0, "Grade A/B [68dBu 47dBu (F50:50)]");
    opt(3, 0, "User Defined");
    auto* user = new QHBoxLayout;
    // The button's index is the value kept in conUserCurve_: 0 for the 50 curve, 1 for the 10
    // curve.
    const companion::UserLevel level =
        companion::AddUserLevel(Frame1[0], user, {{&optCurve[0], "50"}, {&optCurve[1], "10"}},
                                QStringLiteral("User Defined dBu"));
    Frame2 = level.curveFrame;
    Frame3 = level.dBuFrame;
    tbxUserdBu = level.dBu;
    lay[0]->addLayout(user);
    // Mexican
    opt(8, 1, pairP);
    includes(5, 8);
    opt(9, 1, pairA);
    auto note = [this, &lay](std::size_t frame, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), Frame1[frame]);
        l->setWordWrap(true);
        lay[frame]->addWidget(l);
    };
    note(1, "The US-Mexico Agreement Stipulates that Protected Contours are circles of a specified radius and, "
            "Interfering Contours are based on 8-radials and averaged heights.");
    // Canadian
    opt(6, 2, pairP);
    includes(3, 5);
    opt(1, 2, pairA);
    note(2, "The US-Canada Agreement Specifies different protection ratios for second and third adjacencies.  "
            "The protected contour for a Class C station is less than the US Domestic value.");
    // Puerto Rican
    opt(7, 3, pairP);
    opt(10, 3, pairA);
    for (std::size_t i = 0; i < cbxPR.size(); ++i)
        box(cbxPR[i], 3, kAskPRBoxes[i].first, false);
    note(3, "Protected/Interfering Contours in Puerto Rico vary  with class and adjacency.");
    for (auto* l : lay)
        l->addStretch();

    ChkShowAgain = new QCheckBox(QStringLiteral("Always Show This Screen Before Adding Contours"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(TabStrip1);
    left->addLayout(pages);
    left->addWidget(ChkShowAgain);
    auto* right = new QVBoxLayout;
    companion::AddOkCancel(this, right, {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }});
    right->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    // Starting values for the case that InitMe stops before it has read the settings: only entry
    // 2, the domestic non-B's, is on.
    includeValues_ = {0, 0, 1, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < cbxInclude.size(); ++i)
        connect(cbxInclude[i], &QCheckBox::clicked, this, [this, i](bool on) { includeValues_[i] = on ? 1 : 0; });
    connect(TabStrip1, &QTabBar::currentChanged, this, [this, pages](int) {
        pages->setCurrentIndex(VisibleFrame());
    });
    for (int i = 0; i < 2; ++i)
        connect(optCurve[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optCurve_Click(i); });
    connect(ChkShowAgain, &QCheckBox::clicked, this, [this](bool on) { conAsk_ = on ? 1 : 0; });
    connect(tbxUserdBu, &QLineEdit::textChanged, this, &frmContourAsk::tbxUserdBu_Change);

    try {
        companion::MoveToKept(this, "frmContourAsk");
        resize(modUtilForm::PxX(5500), modUtilForm::PxY(4785));
        modUtilForm::UpdateFormList("frmContourAsk", "Load");
    } catch (...) {
        AskTrap("Form_Load");
    }
    // Runs after the connections, because its setCurrentIndex relies on currentChanged to turn the
    // page along with the tab.
    InitMe();
}

frmContourAsk::~frmContourAsk() { companion::KeepPlace(this, "frmContourAsk", false, "Unload"); }

void frmContourAsk::ShowModal() { contourmgr::ShowModalDialog(*this); }

int frmContourAsk::VisibleFrame() const
{
    // Goes from the tab's key to the page, so the order of the tabs need not match the order of
    // the frames. An unknown key, or no current tab, gives the Domestic page.
    const QString key = TabStrip1->tabData(TabStrip1->currentIndex()).toString();
    if (key == QLatin1String("Mexican"))
        return 1;
    if (key == QLatin1String("Canadian"))
        return 2;
    if (key == QLatin1String("PuertoRican"))
        return 3;
    return 0;
}

void frmContourAsk::InitMe()
{
    try {
        conDefault_ = storedflags::Read(storedflags::kConDefault);
        // Taken as the contour options' tick and every engine take it.
        conAsk_ = storedflags::Read(storedflags::kConAsk) ? 1 : 0;
        // The two switches say which side this request may ask for. When nothing is stored, only
        // the affected side is open.
        const bool proposed = SettingBool("Con_Proposed", false);
        const bool affected = SettingBool("Con_Affected", true);
        for (std::size_t i = 0; i < cbxInclude.size(); ++i) {
            // The choices the contour options show as ticks (Include B, B1,
            // non-B's) are taken by their one reading.
            const storedflags::Flag* flag =
                storedflags::ByName(QStringLiteral("Contour/") + QString::fromLatin1(IntChoiceKey(static_cast<int>(i))));
            includeValues_[i] = flag ? (storedflags::Read(*flag) ? 1 : 0)
                                     : SettingInt(IntChoiceKey(static_cast<int>(i)), IntChoiceDefault(static_cast<int>(i)));
        }
        conUserCurve_ = storedflags::Read(storedflags::kConUserCurve);
        conUserValue_ = static_cast<float>(ContourSettingNumber(QStringLiteral("Con_UserValue"), QStringLiteral("70")));
        // In this dialog only cmdCancel_Click stores "True", so one left from an earlier Cancel
        // has to be cleared before the user answers.
        SaveContourSetting(QStringLiteral("Con_Cancel"), QStringLiteral("False"));

        // Both numbers are used as array indexes below, so they are checked first: 0 to 10 for the
        // kind, 0 or 1 for the curve. The exception ends in this function's own catch, and the
        // rest of the set-up is skipped.
        if (conDefault_ < 0 || conDefault_ > 10)
            throw std::out_of_range("Control array element " + std::to_string(conDefault_) + " doesn't exist");
        if (conUserCurve_ < 0 || conUserCurve_ > 1)
            throw std::out_of_range("Control array element " + std::to_string(conUserCurve_) + " doesn't exist");
        for (std::size_t i = 0; i < optContour.size(); ++i)
            optContour[i]->setChecked(static_cast<int>(i) == conDefault_);
        optCurve[static_cast<std::size_t>(conUserCurve_)]->setChecked(true);
        {
            // setText would emit textChanged, and tbxUserdBu_Change would then put the rounded
            // display text into conUserValue_. With the signal blocked, a stored 60.28 is shown as
            // 60.3 but stays 60.28 in the member, and that is what gets saved when Frame3 is
            // disabled and OK does not read the box.
            const QSignalBlocker quiet(tbxUserdBu);
            tbxUserdBu->setText(contourmgr::VbFormat(conUserValue_, QStringLiteral("##0.0")));
        }
        ChkShowAgain->setChecked(conAsk_ != 0);

        // The key of the request: record 1 of the engine's request list.
        QString name, keyText;
        SplitContourID(ContourEngine().gRequestRecord.ID, name, keyText);
        bool numeric = false;
        const double k = keyText.trimmed().toDouble(&numeric);
        // A key text that is not a number counts as 0, and a fraction is cut off.
        const long key = numeric ? static_cast<long>(k) : 0;

        // Sets a starting state that the blocks below narrow, so it has to come first. What is set
        // here for kinds 0 and 4 is replaced later by the affected and proposed switches.
        for (int i : {0, 2, 3, 4, 5, 6, 8})
            optContour[static_cast<std::size_t>(i)]->setEnabled(true);
        for (int i : {1, 9, 10})
            optContour[static_cast<std::size_t>(i)]->setVisible(false);
        optContour[7]->setEnabled(false);
        Frame2->setEnabled(true);
        Frame3->setEnabled(true);
        // A short-spaced request takes neither the user-defined level nor Grade A/B. Disabling
        // Frame3 also tells cmdOK_Click not to read the level box.
        if (RequestKindOfKey(key) == ContourRequestKind::ShortSpaced) {
            optContour[3]->setEnabled(false);
            optContour[5]->setEnabled(false);
            Frame2->setEnabled(false);
            Frame3->setEnabled(false);
        }
        for (std::size_t i = 0; i < cbxPR.size(); ++i)
            cbxPR[i]->setChecked(SettingInt(kAskPRBoxes[i].second, "0") != 0);
        // Without the proposed side the boxes are unticked and greyed, but includeValues_ keeps
        // the stored choices, since setChecked does not emit clicked. UpdateMe saves
        // includeValues_ and not the ticks, so an affected-only request does not wipe the user's
        // include choices.
        for (std::size_t i = 0; i < cbxInclude.size(); ++i) {
            cbxInclude[i]->setEnabled(proposed);
            cbxInclude[i]->setChecked(proposed && includeValues_[i] != 0);
        }
        if (!proposed) {
            for (int i : {2, 6, 8, 7})
                optContour[static_cast<std::size_t>(i)]->setEnabled(false);
            for (QCheckBox* b : cbxPR) {
                b->setEnabled(false);
                b->setChecked(false);
            }
        }
        optContour[4]->setEnabled(proposed);
        for (int i : {0, 1, 9, 10})
            optContour[static_cast<std::size_t>(i)]->setEnabled(affected);

        // A remembered kind this request cannot take (the affected pair when
        // the proposed site asks) would stay ticked but greyed, and OK would
        // then build nothing: the first kind it can take is ticked instead.
        const auto usable = [this](int i) {
            const QRadioButton* b = optContour[static_cast<std::size_t>(i)];
            // isHidden reports only buttons hidden on purpose. isVisible would be false for every
            // button here, because the dialog has not been shown yet.
            return b->isEnabled() && !b->isHidden();
        };
        if (!usable(conDefault_))
            for (int i : {2, 0, 4, 5, 3, 8, 6})
                if (usable(i)) {
                    // Goes through the click handler so that the tick and conDefault_ change
                    // together and OK saves the kind the user sees. Example: with the proposed
                    // side off and the affected side on, a remembered 2 is greyed; the loop passes
                    // over 2 and stops at 0.
                    optContour_Click(i);
                    break;
                }

        const double lat = JobLat(), lon = JobLon();
        // A rough box, bounds excluded, with west longitudes negative. A site near San Juan, at
        // about 18.5 and -66.1, falls inside and opens the Puerto Rican page.
        const bool puertoRico = lat > 10 && lat < 20 && lon > -70 && lon < -60;
        TabStrip1->setCurrentIndex(puertoRico ? 3 : 0);
    } catch (...) {
        AskTrap("InitMe");
    }
}

void frmContourAsk::optContour_Click(int index)
{
    // Stands in for the exclusive grouping that was switched off, because the choice spans four
    // frames. It also restores the tick when the user clicks the button already chosen, which such
    // a click would otherwise clear.
    for (std::size_t i = 0; i < optContour.size(); ++i)
        if (!optContour[i]->isHidden())
            optContour[i]->setChecked(static_cast<int>(i) == index);
    conDefault_ = index;
}

void frmContourAsk::optCurve_Click(int index)
{
    optCurve[static_cast<std::size_t>(index)]->setChecked(true);
    conUserCurve_ = index;
}

void frmContourAsk::tbxUserdBu_Change()
{
    // A text that is not one number is not taken here; OK refuses it by the box's name.
    const double v = modPropagation::TextNumber(tbxUserdBu->text()).value_or(0.0);
    // Only levels strictly between 0 and 200 are taken, so a box that is empty or half typed
    // leaves the last good level in place. Replacing 70 by 54 passes through an empty text, which
    // is ignored, then 5, then 54.
    if (v > 0 && v < 200)
        conUserValue_ = static_cast<float>(v);
}

// Writes the member values, except for the Puerto Rican boxes, which are read from the controls.
// "Con_Cancel" is not written here: InitMe has already set it to "False".
void frmContourAsk::UpdateMe()
{
    Save("Con_Default", conDefault_);
    Save("Con_Ask", conAsk_);
    // The two switches go back to the defaults InitMe assumes, so a proposed request holds for one
    // showing and the caller must ask for it again.
    Save("Con_Proposed", QStringLiteral("False"));
    Save("Con_Affected", QStringLiteral("True"));
    for (std::size_t i = 0; i < cbxInclude.size(); ++i)
        Save(IntChoiceKey(static_cast<int>(i)), includeValues_[i]);
    Save("Con_UserCurve", conUserCurve_);
    Save("Con_UserValue", QString::number(static_cast<double>(conUserValue_)));
    for (std::size_t i = 0; i < cbxPR.size(); ++i)
        Save(kAskPRBoxes[i].second, cbxPR[i]->isChecked() ? 1 : 0);
}

void frmContourAsk::cmdOK_Click()
{
    // The level is read only where this request can use it.
    if (Frame3->isEnabled()) {
        // A text the number box refuses keeps the dialog open with nothing saved. An accepted one
        // replaces whatever tbxUserdBu_Change last took.
        const auto level = numberbox::Read(tbxUserdBu);
        if (!level)
            return;
        conUserValue_ = static_cast<float>(*level);
    }
    try {
        UpdateMe();
    } catch (...) {
        AskTrap("cmdOK_Click");
    }
    // Outside the try, so the dialog also closes after a trapped save error.
    done(QDialog::Accepted);
}

void frmContourAsk::cmdCancel_Click()
{
    try {
        // Cancel stores the outcome and withdraws the proposed switch. The kind, the boxes and the
        // level keep their last accepted settings.
        Save("Con_Cancel", QStringLiteral("True"));
        Save("Con_Proposed", QStringLiteral("False"));
    } catch (...) {
        AskTrap("cmdCancel_Click");
    }
    done(QDialog::Rejected);
}

void frmContourAsk::keyPressEvent(QKeyEvent* event)
{
    // Esc is the Cancel button; the close box only closes.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        // The event must not go on to QDialog, whose own handling of Esc rejects the dialog and
        // would close it without storing the outcome.
        return;
    }
    QDialog::keyPressEvent(event);
}

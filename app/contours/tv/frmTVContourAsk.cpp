/*
 * Builds the dialog from small tables and turns its ticks and choices into bit masks kept as
 * contour settings. The constructor makes three like pages, one per service class t, and a fourth
 * for interfering contours, then calls InitMe to set the controls from the stored masks. OK runs
 * the other way: cmdOK_Click reads the three levels, checks that something is ticked, and has
 * UpdateMe write the masks back. InitMe and UpdateMe must agree on each bit position, so a change
 * of layout has to be made in both. BandIndex, ProtectIndex, InterfereIndex and MaskIndex hold the
 * fourth page's radio choices, and EnableIntContours derives the open relations from the first
 * two.
 */
#include "app/contours/tv/frmTVContourAsk.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourDefn.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/core/windows/NumberBox.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Reads a setting and casts it to a whole number, so that Bit can test single flags in it; the
// default is given as text, as settings are.
std::int64_t Number(const char* key, const char* def)
{
    return static_cast<std::int64_t>(ContourSettingNumber(QString::fromLatin1(key), QString::fromLatin1(def)));
}

// Bit 0 is the lowest: for v = 98, binary 1100010, bits 1, 5 and 6 give true and the others false.
bool Bit(std::int64_t v, int b) { return ((v >> b) & 1) != 0; }

// The preset boxes' captions: band, level and curve of each.
const char* const kPresetCaptions[12] = {
    "Channels 2 through 6:      35dBu F[50,90]", "Channels 7 through 13:    43dBu F[50,90]",
    "Channels 14 through 69:  48dBu F[50,90]",  "Channels 2 through 6:      28dBu F[50,90]",
    "Channels 7 through 13:    36dBu F[50,90]", "Channels 14 through 69:  41dBu F[50,90]",
    "Channels 2 through 6:      43dBu F[50,90]", "Channels 7 through 13:    48dBu F[50,90]",
    "Channels 14 through 69:  51dBu F[50,90]",  "Channels 2 through 6:      62dBu F[50,50]",
    "Channels 7 through 13:    68dBu F[50,50]", "Channels 14 through 69:  74dBu F[50,50]",
};

}  // namespace

frmTVContourAsk::frmTVContourAsk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTVContourAsk"));
    setWindowTitle(QStringLiteral("Add Contour Type:"));
    setModal(true);
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // One row per service page: the tab caption, up to two frames, and the index in TV_Contours of
    // each frame's first box. A frame takes three boxes in a row, so the second one on the first
    // page fills 3, 4 and 5. The -1 goes with a null frame title, which the loop skips before
    // using the index.
    struct Page {
        const char* tab;
        const char* frames[2];
        int first[2];
    };
    const Page pages[3] = {
        {"Digital TV", {"DTV Community Contours", "DTV Service Contours"}, {0, 3}},
        {"Digital LP, C, Xlator", {"Digital Protected Contours", nullptr}, {6, -1}},
        {"Analog LP, C, Xlator", {"Analog Protected Contours", nullptr}, {9, -1}},
    };
    for (int t = 0; t < 3; ++t) {
        auto* page = new QWidget(TabStrip1);
        auto* l = new QVBoxLayout(page);
        for (int f = 0; f < 2; ++f) {
            if (!pages[t].frames[f])
                continue;
            auto* frame = new QGroupBox(QString::fromLatin1(pages[t].frames[f]), page);
            auto* fl = new QVBoxLayout(frame);
            for (int b = pages[t].first[f]; b < pages[t].first[f] + 3; ++b) {
                // A reference to the array element, so that the new box is stored in the member.
                // The index b is also the box's bit in Con_TVContours and its place in
                // kPresetCaptions; reordering one of them changes what stored settings mean.
                auto*& box = TV_Contours[static_cast<std::size_t>(b)];
                box = new QCheckBox(QString::fromLatin1(kPresetCaptions[b]), frame);
                fl->addWidget(box);
            }
            l->addWidget(frame);
        }
        auto* user = new QHBoxLayout;
        auto* checks = new QVBoxLayout;
        // Two boxes per page: page 2 gets indexes 4 and 5. The even one asks for the contour, the
        // odd one only qualifies it, a difference cmdOK_Click relies on when it looks for ticks.
        const auto u = static_cast<std::size_t>(2 * t);
        DTVUserDefined[u] = new QCheckBox(QStringLiteral("User Defined"), page);
        DTVUserDefined[u + 1] = new QCheckBox(QStringLiteral("Use Depression Angle"), page);
        checks->addWidget(DTVUserDefined[u]);
        checks->addWidget(DTVUserDefined[u + 1]);
        user->addLayout(checks);
        // Three curve buttons per page, so page 1 owns optCurve 3 to 5. The captions 10, 50 and 90
        // follow the order of the bits in Con_TVoptCurve.
        QRadioButton** curve = &optCurve[static_cast<std::size_t>(3 * t)];
        const companion::UserLevel userLevel =
            companion::AddUserLevel(page, user, {{&curve[0], "10"}, {&curve[1], "50"}, {&curve[2], "90"}},
                                    QString::fromLatin1(pages[t].tab) + QStringLiteral(": User Defined dBu"));
        tbxUserdBu[static_cast<std::size_t>(t)] = userLevel.dBu;
        // Every key kept: OK reads the level whole, taking it or refusing it by the box's name.
        numberbox::TakeWhole(userLevel.dBu);
        l->addLayout(user);
        l->addStretch();
        TabStrip1->addTab(page, QString::fromLatin1(pages[t].tab));
    }
    auto* inter = new QWidget(TabStrip1);
    auto* ig = new QGridLayout(inter);
    // Puts one group of radio buttons into row 0 of the grid; the relation boxes go below it.
    const auto frame = [&](const char* title, std::initializer_list<companion::Choice> choices, int column) {
        auto* box = new QGroupBox(QString::fromLatin1(title), inter);
        companion::AddChoices(box, choices, true);
        ig->addWidget(box, 0, column);
    };
    frame("Band:", {{&optBand[0], "Lo-VHF"}, {&optBand[1], "Hi-VHF"}, {&optBand[2], "UHF"}}, 0);
    frame("Protected:", {{&optProtect[0], "DTV"}, {&optProtect[1], "DLP,A,X"}, {&optProtect[2], "ALP,A,X"}}, 1);
    frame("Interferer:", {{&optInterfere[0], "DTV"}, {&optInterfere[1], "DLP,A,X"}, {&optInterfere[2], "ALP,A,X"}}, 2);
    frame("Mask", {{&optMask[0], "Simple"}, {&optMask[1], "Stringent"}}, 3);
    // Twelve relations in three rows of four, under the radio groups: r = 7 lands in row 1 + 7 / 4
    // = 2, column 7 % 4 = 3.
    for (int r = 0; r < 12; ++r) {
        Int_Contours[static_cast<std::size_t>(r)] = new QCheckBox(TVIntRelationCaption(r), inter);
        ig->addWidget(Int_Contours[static_cast<std::size_t>(r)], 1 + r / 4, r % 4);
    }
    TabStrip1->addTab(inter, QStringLiteral("Interfering Contours"));
    // The clicked signal comes from the user's click and not from setChecked, so InitMe has to set
    // the indexes and call EnableIntContours itself. A click on a band, protected or interferer
    // button, even the one already chosen, clears the relation ticks.
    for (int i = 0; i < 3; ++i) {
        connect(optBand[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            BandIndex = i;
            EnableIntContours();
        });
        connect(optProtect[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            ProtectIndex = i;
            EnableIntContours();
        });
        connect(optInterfere[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            InterfereIndex = i;
            EnableIntContours();
        });
    }
    // The mask has no bearing on which relations are open, so a change of it leaves their ticks
    // alone.
    for (int i = 0; i < 2; ++i)
        connect(optMask[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { MaskIndex = i; });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdClear = new QPushButton(QStringLiteral("Clear All"), this);
    // No default: Return in the dialog would else clear every tick (the
    // dialog layer never lets a button that clears be the default). Esc
    // cancels.
    cmdClear->setAutoDefault(false);
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmTVContourAsk::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTVContourAsk::cmdCancel_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmTVContourAsk::cmdClear_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(TabStrip1);
    l->addLayout(buttons);
    // Comes last because InitMe uses the controls of all four pages, which are null pointers until
    // they are built.
    InitMe();
}

void frmTVContourAsk::EnableIntContours()
{
    // Unticked as well as disabled: UpdateMe stores ticks without asking whether the box is
    // enabled, so a tick left on a closed relation would be saved.
    for (QCheckBox* box : Int_Contours) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    // Analog LP, class A and translator stations are protected on every
    // relation of their band; digital services on co- and first-adjacent
    // channels only.
    const int last = ProtectIndex < 2 ? 1 : BandIndex < 2 ? 6 : 11;
    // The limit is inclusive. A protected index of 0 or 1 opens relations 0 and 1 on any band;
    // index 2 opens 0 to 6 on the two VHF bands and all twelve on UHF.
    for (int r = 0; r <= last; ++r)
        Int_Contours[static_cast<std::size_t>(r)]->setEnabled(true);
}

void frmTVContourAsk::InitMe()
{
    TabStrip1->setCurrentIndex(0);
    const std::int64_t fixed = Number("Con_TVContours", "0");
    for (int b = 0; b < 12; ++b)
        TV_Contours[static_cast<std::size_t>(b)]->setChecked(Bit(fixed, b));
    const std::int64_t user = Number("Con_DTVUserDefined", "0");
    for (int b = 0; b < 6; ++b)
        DTVUserDefined[static_cast<std::size_t>(b)]->setChecked(Bit(user, b));
    // The default 98 sets bits 1, 5 and 6: F(50,50) on the first page, F(50,90) on the second and
    // F(50,10) on the third. Buttons are only switched on here, so a page with no bit stored keeps
    // the choice it has.
    const std::int64_t curves = Number("Con_TVoptCurve", "98");
    for (int b = 0; b < 9; ++b)
        if (Bit(curves, b))
            optCurve[static_cast<std::size_t>(b)]->setChecked(true);
    for (int t = 0; t < 3; ++t)
        tbxUserdBu[static_cast<std::size_t>(t)]->setText(
            ContourSetting(QStringLiteral("Con_tbxUserdBu") + QString::number(t), QStringLiteral("0")));
    const std::int64_t inter = Number("Con_TVInterConts", "140");
    // The lowest bit of each group chooses; a group with none keeps its choice.
    auto pick = [&](int from, int& index) {
        // With the default 140, binary 10001100, the three calls find bits 2, 3 and 7, which
        // become the indexes 2, 0 and 1: UHF, protected DTV, interferer DLP,A,X.
        for (int i = 0; i < 3; ++i)
            if (Bit(inter, from + i)) {
                index = i;
                return;
            }
    };
    pick(0, BandIndex);
    pick(3, ProtectIndex);
    pick(6, InterfereIndex);
    optBand[static_cast<std::size_t>(BandIndex)]->setChecked(true);
    optProtect[static_cast<std::size_t>(ProtectIndex)]->setChecked(true);
    optInterfere[static_cast<std::size_t>(InterfereIndex)]->setChecked(true);
    // Has to stand between the indexes and the ticks: it works from the chosen band and protected
    // service, and it clears every relation, so ticks restored earlier would be lost.
    EnableIntContours();
    // A stored relation that is not open for the stored band and service is dropped rather than
    // ticked on a disabled box.
    for (int r = 0; r < 12; ++r)
        if (Bit(inter, 9 + r) && Int_Contours[static_cast<std::size_t>(r)]->isEnabled())
            Int_Contours[static_cast<std::size_t>(r)]->setChecked(true);
    MaskIndex = Bit(inter, 21) ? 1 : 0;
    optMask[static_cast<std::size_t>(MaskIndex)]->setChecked(true);
}

// The levels come in as numbers already read by cmdOK_Click, so nothing can be refused once the
// first setting is written.
void frmTVContourAsk::UpdateMe(const std::array<double, 3>& levels)
{
    std::int64_t fixed = 0, user = 0, curves = 0;
    for (int b = 0; b < 12; ++b)
        if (TV_Contours[static_cast<std::size_t>(b)]->isChecked())
            fixed |= std::int64_t{1} << b;
    for (int b = 0; b < 6; ++b)
        if (DTVUserDefined[static_cast<std::size_t>(b)]->isChecked())
            user |= std::int64_t{1} << b;
    for (int b = 0; b < 9; ++b)
        if (optCurve[static_cast<std::size_t>(b)]->isChecked())
            curves |= std::int64_t{1} << b;
    SaveContourSetting(QStringLiteral("Con_TVContours"), QString::number(fixed));
    SaveContourSetting(QStringLiteral("Con_DTVUserDefined"), QString::number(user));
    SaveContourSetting(QStringLiteral("Con_TVoptCurve"), QString::number(curves));
    for (int t = 0; t < 3; ++t)
        SaveContourSetting(QStringLiteral("Con_tbxUserdBu") + QString::number(t),
                           QString::number(levels[static_cast<std::size_t>(t)]));
    // One bit in each group of three: UHF, protected DTV and interferer DLP,A,X give 4 + 8 + 128 =
    // 140. Relation r adds bit 9 + r, and bit 21 stands for the second mask choice.
    std::int64_t inter = (std::int64_t{1} << BandIndex) | (std::int64_t{1} << (3 + ProtectIndex)) |
                         (std::int64_t{1} << (6 + InterfereIndex));
    for (int r = 0; r < 12; ++r)
        if (Int_Contours[static_cast<std::size_t>(r)]->isChecked())
            inter |= std::int64_t{1} << (9 + r);
    if (MaskIndex == 1)
        inter |= std::int64_t{1} << 21;
    SaveContourSetting(QStringLiteral("Con_TVInterConts"), QString::number(inter));
    // Replaces the True that an earlier Cancel may have left.
    SaveContourSetting(QStringLiteral("Con_TVCancel"), QStringLiteral("False"));
}

// Touches the tick boxes only; radio choices and levels stay, and the stored settings change only
// on OK.
void frmTVContourAsk::cmdClear_Click()
{
    for (QCheckBox* box : TV_Contours)
        box->setChecked(false);
    for (QCheckBox* box : DTVUserDefined)
        box->setChecked(false);
    for (QCheckBox* box : Int_Contours)
        box->setChecked(false);
}

void frmTVContourAsk::cmdOK_Click()
{
    // Each page's level is kept for the next showing, ticked or not, so each
    // must be a level; a refused one is shown on its page.
    std::array<double, 3> levels{};
    for (int t = 0; t < 3; ++t) {
        QLineEdit* box = tbxUserdBu[static_cast<std::size_t>(t)];
        // The check is made ahead of Read so that the page of a refused box is already in front
        // when Read fails.
        const auto declared = numberbox::DeclaredOf(box);
        if (declared && numberbox::Refusal(box->text(), declared->boxName, declared->range))
            TabStrip1->setCurrentIndex(t);
        const auto level = numberbox::Read(box);
        // The first refused level ends OK with no setting written and the dialog still open.
        if (!level)
            return;
        levels[static_cast<std::size_t>(t)] = *level;
    }
    // OK with no contour ticked would add nothing: the user is told what to
    // tick (a new user's dialog opens with every box clear) and the dialog stays.
    const auto ticked = [](const auto& boxes, int step) {
        // A step of 2 visits boxes 0, 2 and 4, the "User Defined" ones, so "Use Depression Angle"
        // by itself does not count as a contour. Boxes on a tab that is not in front still count
        // as enabled.
        for (std::size_t i = 0; i < boxes.size(); i += static_cast<std::size_t>(step))
            if (boxes[i]->isChecked() && boxes[i]->isEnabled())
                return true;
        return false;
    };
    if (!ticked(TV_Contours, 1) && !ticked(DTVUserDefined, 2) && !ticked(Int_Contours, 1)) {
        MsgBox(QStringLiteral("No contour is ticked, so OK would add none. Tick the contours to add (for a full-power "
                              "digital station its service contour, under \"DTV Service Contours\" on the \"Digital "
                              "TV\" tab, \"Channels 14 through 69: 41dBu F[50,90]\" for a UHF channel), then OK; "
                              "Cancel adds nothing."),
               vbOKOnly + vbExclamation, windowTitle());
        return;
    }
    // The settings are written before accept, so they are complete when the dialog reports its
    // result.
    UpdateMe(levels);
    accept();
}

void frmTVContourAsk::cmdCancel_Click()
{
    SaveContourSetting(QStringLiteral("Con_TVCancel"), QStringLiteral("True"));
    // Called by its class name because reject is overridden to call this method; a plain reject()
    // would recurse without end.
    QDialog::reject();
}

void frmTVContourAsk::reject() { cmdCancel_Click(); }

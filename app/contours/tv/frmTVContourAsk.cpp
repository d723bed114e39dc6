#include "app/contours/tv/frmTVContourAsk.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourDefn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

std::int64_t Number(const char* key, const char* def)
{
    return static_cast<std::int64_t>(ContourSettingNumber(QString::fromLatin1(key), QString::fromLatin1(def)));
}

bool Bit(std::int64_t v, int b) { return ((v >> b) & 1) != 0; }

int LowestBit(std::int64_t v, int from)
{
    for (int b = 0; b < 3; ++b)
        if (Bit(v, from + b))
            return b;
    return 0;
}

}  // namespace

frmTVContourAsk::frmTVContourAsk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTVContourAsk"));
    setWindowTitle(QStringLiteral("Add Contour Type:"));
    setModal(true);
    auto* tabs = new QTabWidget(this);
    const char* pages[3] = {"Full Power Digital", "Digital LP/Class A", "Analog LP/Class A"};
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(tabs);
        auto* grid = new QGridLayout(page);
        // The pages hold bits 0-5 (community and service), 6-8 and 9-11.
        const int first = p == 0 ? 0 : p == 1 ? 6 : 9;
        const int count = p == 0 ? 6 : 3;
        for (int b = first; b < first + count; ++b) {
            const TVFixedContour& f = TVFixedContours()[static_cast<std::size_t>(b)];
            chkFixed[static_cast<std::size_t>(b)] = new QCheckBox(
                QStringLiteral("%1 (%2 dBu)").arg(QString::fromLatin1(f.what)).arg(static_cast<double>(f.dBu)), page);
            grid->addWidget(chkFixed[static_cast<std::size_t>(b)], b - first, 0, 1, 4);
        }
        const auto j = static_cast<std::size_t>(p);
        chkUser[j] = new QCheckBox(QStringLiteral("User Defined:"), page);
        tbxUserdBu[j] = new QLineEdit(page);
        tbxUserdBu[j]->setValidator(new QDoubleValidator(-50, 200, 2, tbxUserdBu[j]));
        cboUserCurve[j] = new QComboBox(page);
        cboUserCurve[j]->addItems({QStringLiteral("F(50,10)"), QStringLiteral("F(50,50)"), QStringLiteral("F(50,90)")});
        chkDepAngle[j] = new QCheckBox(QStringLiteral("Use Depression Angle"), page);
        grid->addWidget(chkUser[j], count, 0);
        grid->addWidget(tbxUserdBu[j], count, 1);
        grid->addWidget(cboUserCurve[j], count, 2);
        grid->addWidget(chkDepAngle[j], count, 3);
        tabs->addTab(page, QString::fromLatin1(pages[p]));
    }
    auto* inter = new QWidget(tabs);
    auto* ig = new QGridLayout(inter);
    cboBand = new QComboBox(inter);
    cboBand->addItems({QStringLiteral("Lo-VHF"), QStringLiteral("Hi-VHF"), QStringLiteral("UHF")});
    const QStringList services{QStringLiteral("DTV"), QStringLiteral("DLP,A,X"), QStringLiteral("ALP,A,X")};
    cboProtected = new QComboBox(inter);
    cboProtected->addItems(services);
    cboInterfering = new QComboBox(inter);
    cboInterfering->addItems(services);
    optMask[0] = new QRadioButton(QStringLiteral("Simple"), inter);
    optMask[1] = new QRadioButton(QStringLiteral("Stringent"), inter);
    ig->addWidget(new QLabel(QStringLiteral("Band:"), inter), 0, 0);
    ig->addWidget(cboBand, 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("Protected:"), inter), 1, 0);
    ig->addWidget(cboProtected, 1, 1);
    ig->addWidget(new QLabel(QStringLiteral("Interfering:"), inter), 2, 0);
    ig->addWidget(cboInterfering, 2, 1);
    ig->addWidget(optMask[0], 0, 2);
    ig->addWidget(optMask[1], 1, 2);
    for (int r = 0; r < 12; ++r) {
        chkInter[static_cast<std::size_t>(r)] = new QCheckBox(TVIntRelationCaption(r), inter);
        ig->addWidget(chkInter[static_cast<std::size_t>(r)], 3 + r / 3, r % 3);
    }
    tabs->addTab(inter, QStringLiteral("Interfering"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmTVContourAsk::cmdOK_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmTVContourAsk::cmdCancel_Click);
    auto* l = new QVBoxLayout(this);
    l->addWidget(tabs);
    l->addWidget(buttons);
    InitMe();
}

void frmTVContourAsk::InitMe()
{
    const std::int64_t fixed = Number("Con_TVContours", "0");
    for (int b = 0; b < 12; ++b)
        chkFixed[static_cast<std::size_t>(b)]->setChecked(Bit(fixed, b));
    const std::int64_t user = Number("Con_DTVUserDefined", "0");
    const std::int64_t curves = Number("Con_TVoptCurve", "98");
    for (int j = 0; j < 3; ++j) {
        const auto k = static_cast<std::size_t>(j);
        chkUser[k]->setChecked(Bit(user, 2 * j));
        chkDepAngle[k]->setChecked(Bit(user, 2 * j + 1));
        tbxUserdBu[k]->setText(ContourSetting(QStringLiteral("Con_tbxUserdBu") + QString::number(j), QStringLiteral("0")));
        cboUserCurve[k]->setCurrentIndex(Bit(curves, 3 * j) ? 0 : Bit(curves, 3 * j + 1) ? 1 : 2);
    }
    const std::int64_t inter = Number("Con_TVInterConts", "140");
    cboBand->setCurrentIndex(LowestBit(inter, 0));
    cboProtected->setCurrentIndex(LowestBit(inter, 3));
    cboInterfering->setCurrentIndex(LowestBit(inter, 6));
    optMask[Bit(inter, 21) ? 1 : 0]->setChecked(true);
    for (int r = 0; r < 12; ++r)
        chkInter[static_cast<std::size_t>(r)]->setChecked(Bit(inter, 9 + r));
}

void frmTVContourAsk::UpdateMe()
{
    std::int64_t fixed = 0;
    for (int b = 0; b < 12; ++b)
        if (chkFixed[static_cast<std::size_t>(b)]->isChecked())
            fixed |= std::int64_t{1} << b;
    std::int64_t user = 0, curves = 0;
    for (int j = 0; j < 3; ++j) {
        const auto k = static_cast<std::size_t>(j);
        if (chkUser[k]->isChecked())
            user |= std::int64_t{1} << (2 * j);
        if (chkDepAngle[k]->isChecked())
            user |= std::int64_t{1} << (2 * j + 1);
        curves |= std::int64_t{1} << (3 * j + cboUserCurve[k]->currentIndex());
        bool ok = false;
        const double v = tbxUserdBu[k]->text().toDouble(&ok);
        SaveContourSetting(QStringLiteral("Con_tbxUserdBu") + QString::number(j), QString::number(ok ? v : 0));
    }
    std::int64_t inter = (std::int64_t{1} << cboBand->currentIndex()) | (std::int64_t{1} << (3 + cboProtected->currentIndex())) |
                         (std::int64_t{1} << (6 + cboInterfering->currentIndex()));
    for (int r = 0; r < 12; ++r)
        if (chkInter[static_cast<std::size_t>(r)]->isChecked())
            inter |= std::int64_t{1} << (9 + r);
    if (optMask[1]->isChecked())
        inter |= std::int64_t{1} << 21;
    SaveContourSetting(QStringLiteral("Con_TVContours"), QString::number(fixed));
    SaveContourSetting(QStringLiteral("Con_DTVUserDefined"), QString::number(user));
    SaveContourSetting(QStringLiteral("Con_TVoptCurve"), QString::number(curves));
    SaveContourSetting(QStringLiteral("Con_TVInterConts"), QString::number(inter));
}

void frmTVContourAsk::cmdOK_Click()
{
    UpdateMe();
    SaveContourSetting(QStringLiteral("Con_TVCancel"), QStringLiteral("False"));
    accept();
}

void frmTVContourAsk::cmdCancel_Click()
{
    SaveContourSetting(QStringLiteral("Con_TVCancel"), QStringLiteral("True"));
    reject();
}

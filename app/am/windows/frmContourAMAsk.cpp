/*
 * Loads twelve level rows and seven proposed ticks from the "AMContour" settings, lets the user
 * edit them on two tab pages and writes them back when the dialog is answered. The constructor
 * builds the widgets and ends with InitMe, which reads the stored values. OK and Cancel both set
 * cancelled_ and proposed_ first and then call UpdateMe, which saves according to those flags
 * before the dialog closes. The swatch colours live in colors_, while ticks and levels are read
 * straight from the widgets.
 */
#include "app/am/windows/frmContourAMAsk.h"

#include "app/am/modAMRequest.h"
#include "app/contours/ContourFile.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fallback level and colour of one user row, used by InitMe when the settings hold no value.
// The level is text because it passes through the same parsing as a stored setting.
struct Row {
    const char* level;
    std::int32_t color;
};
// The index is the number in the setting names CVal, CSel and CCol, so reordering rows would
// attach stored choices to other levels. Rows 0 to 9 are the fixed levels, 10 and 11 fill the two
// free boxes. Rows 6 to 11 repeat the six colours of rows 0 to 5 in the same order.
constexpr Row kRows[12] = {{"0.005", 65280},    {"0.025", 255},      {"0.100", 16776960}, {"0.250", 65535},
                           {"0.500", 16711680}, {"1.000", 16711935}, {"2.000", 65280},    {"5.000", 255},
                           {"25.00", 16776960}, {"1000", 65535},     {"5.000", 16711680}, {"5.000", 16711935}};
// Entry k captions the box whose tick is stored under ProposedSelectKey(k), so this order must
// stay in step with those keys.
constexpr const char* kProposed[7] = {"CoChan A  (0.005 mV/m)",    "CoChan 1  (0.025 mV/m)",
                                      "CoChan 2  (0.500 mV/m)",    "1st Adj 1    (0.250 mV/m)",
                                      "1st Adj 2    (0.500 mV/m)", "2nd Adj     (5.000 mV/m)",
                                      "3rd Adj      (25.00 mV/m)"};

// A user contour's level in mV/m: the AM contour's.
constexpr numberbox::Range kUserLevelMvm = kAmContourLevel_mVm;

// Free rows 10 and 11 are captioned as levels 1 and 2: j = 10 gives "User Level 1 (mV/m)".
QString UserLevelCaption(int j) { return QStringLiteral("User Level %1 (mV/m)").arg(j - 9); }

QString Get(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("AMContour"), key, def);
}

void Put(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), key, value);
}

// Reads a setting as a whole number, rounding to the nearest: "0.6" gives 1. Text that is no
// number throws instead of counting as zero; InitMe catches that.
int Number(const QString& key, const char* def)
{
    bool ok = false;
    const double v = Get(key, QString::fromLatin1(def)).trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(("AMContour/" + key + " is not a number").toStdString());
    return static_cast<int>(std::lround(v));
}

}  // namespace

frmContourAMAsk::frmContourAMAsk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContourAMAsk"));
    setWindowTitle(QStringLiteral("Add AM Contour Type:"));
    // CustomizeWindowHint with only the title hint asks for a title bar without the usual system
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);

    TabStrip1 = new QTabBar(this);
    TabStrip1->addTab(QStringLiteral("User Defined"));
    TabStrip1->addTab(QStringLiteral("Proposed"));
    frames = new QStackedWidget(this);
    auto* user = new QGroupBox(QStringLiteral("User Contours:"));
    auto* ul = new QGridLayout(user);
    for (int j = 0; j < 12; ++j) {
        lbColor[static_cast<std::size_t>(j)] = new QPushButton;
        lbColor[static_cast<std::size_t>(j)]->setFixedSize(modUtilForm::PxX(600), modUtilForm::PxY(200));
        // A flat button paints no panel of its own, so the background fill is what makes the
        // swatch colour visible.
        lbColor[static_cast<std::size_t>(j)]->setFlat(true);
        lbColor[static_cast<std::size_t>(j)]->setAutoFillBackground(true);
        cbxContourVal[static_cast<std::size_t>(j)] = new QCheckBox;
        ul->addWidget(lbColor[static_cast<std::size_t>(j)], j, 0);
        ul->addWidget(cbxContourVal[static_cast<std::size_t>(j)], j, 1);
        // Rows 0 to 9 get no edit box and their tbxUserVal entries stay null; code reading that
        // array must keep to 10 and 11.
        if (j >= 10) {
            tbxUserVal[static_cast<std::size_t>(j)] = new QLineEdit;
            numberbox::Declare(tbxUserVal[static_cast<std::size_t>(j)], UserLevelCaption(j), kUserLevelMvm);
            ul->addWidget(tbxUserVal[static_cast<std::size_t>(j)], j, 2);
            ul->addWidget(new QLabel(QStringLiteral(" mV\\m")), j, 3);
        }
        // A single click opens the colour choice, whatever the handler's name suggests.
        connect(lbColor[static_cast<std::size_t>(j)], &QPushButton::clicked, this, [this, j] { lbColor_DblClick(j); });
    }
    auto* prop = new QGroupBox(QStringLiteral("Proposed Contours:"));
    auto* pl = new QVBoxLayout(prop);
    for (int k = 0; k < 7; ++k) {
        cbxContourProp[static_cast<std::size_t>(k)] = new QCheckBox(QString::fromLatin1(kProposed[k]));
        pl->addWidget(cbxContourProp[static_cast<std::size_t>(k)]);
    }
    pl->addStretch();
    // The pages go in the same order as the tabs, since the tab index is passed on unchanged as
    // the page index.
    frames->addWidget(user);
    frames->addWidget(prop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    companion::AddOkCancel(this, buttons, {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }});
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addWidget(TabStrip1);
    main->addWidget(frames);
    main->addLayout(buttons);
    connect(TabStrip1, &QTabBar::currentChanged, frames, &QStackedWidget::setCurrentIndex);

    modUtilForm::RestoreFormPosn(this, "frmContourAMAsk", false);
    modUtilForm::UpdateFormList("frmContourAMAsk", "Load");
    // Comes last because it writes into widgets that must already exist.
    InitMe();
}

frmContourAMAsk::~frmContourAMAsk()
{
    // An exception leaving a destructor would end the program, so a failure to store the position
    // is dropped.
    try {
        modUtilForm::SaveFormPosn(this, "frmContourAMAsk", false);
        modUtilForm::UpdateFormList("frmContourAMAsk", "Unload");
    } catch (...) {
    }
}

// The whole part picks the number of decimals: 0.025 gives "0.025 mV/m", 25 gives "25.00 mV/m",
// 150 gives "150.0 mV/m". UpdateMe later reads the level back out of this text through
// LeadingLevel, so the number has to stay in front.
QString frmContourAMAsk::FormatMvm(float v)
{
    const double whole = std::trunc(static_cast<double>(v));
    if (whole <= 9)
        return contourmgr::VbFormat(v, QStringLiteral("0.000")) + QStringLiteral(" mV/m");
    if (whole <= 99)
        return contourmgr::VbFormat(v, QStringLiteral("00.00")) + QStringLiteral(" mV/m");
    if (whole <= 999)
        return contourmgr::VbFormat(v, QStringLiteral("000.0")) + QStringLiteral(" mV/m");
    return contourmgr::VbFormat(v, QStringLiteral("0000")) + QStringLiteral("  mV/m");
}

// Collects a sign, digits and points up to the first other character: "25.00 mV/m" yields "25.00"
// and returns "25". Text such as "1.2.3" is collected whole, fails to convert and returns "0".
QString frmContourAMAsk::LeadingLevel(const QString& text)
{
    QString t;
    for (QChar c : text) {
        if (c == u' ')
            continue;
        if (c.isDigit() || c == u'.' || ((c == u'-' || c == u'+') && t.isEmpty()))
            t += c;
        else
            break;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? QString::number(v, 'g', 15) : QStringLiteral("0");
}

// Keeps the number and the button's look together: colors_ is what UpdateMe stores, the palette
// only shows it.
void frmContourAMAsk::SetSwatch(int j, std::int32_t color)
{
    colors_[static_cast<std::size_t>(j)] = color;
    QPushButton* b = lbColor[static_cast<std::size_t>(j)];
    QPalette p = b->palette();
    p.setColor(QPalette::Button, VbToQColor(color));
    b->setPalette(p);
}

void frmContourAMAsk::InitMe()
{
    try {
        for (int k = 0; k < 7; ++k)
            cbxContourProp[static_cast<std::size_t>(k)]->setChecked(Number(modAMContour::ProposedSelectKey(k), "0") != 0);
        for (int j = 0; j < 12; ++j) {
            const QString val = Get(QStringLiteral("CVal%1").arg(j), QString::fromLatin1(kRows[j].level));
            if (j < 10) {
                // The fixed levels are parsed so that they can be formatted as captions; the free
                // ones go into their boxes as stored and are checked at OK.
                bool ok = false;
                const float level = val.trimmed().toFloat(&ok);
                if (!ok)
                    throw std::runtime_error(("AMContour/CVal" + QString::number(j) + " is not a number").toStdString());
                cbxContourVal[static_cast<std::size_t>(j)]->setText(FormatMvm(level));
            } else {
                tbxUserVal[static_cast<std::size_t>(j)]->setText(val);
            }
            cbxContourVal[static_cast<std::size_t>(j)]->setChecked(Number(QStringLiteral("CSel%1").arg(j), "0") != 0);
            SetSwatch(j, Number(QStringLiteral("CCol%1").arg(j), QByteArray::number(kRows[j].color).constData()));
        }
    } catch (...) {
        companion::Trap("frmContourAMAsk", "InitMe");
    }
}

// After Cancel only the two Con_ flags are written, so the ticks, levels and colours of the last
// OK remain stored.
void frmContourAMAsk::UpdateMe()
{
    if (!cancelled_) {
        for (int k = 0; k < 7; ++k)
            Put(modAMContour::ProposedSelectKey(k), cbxContourProp[static_cast<std::size_t>(k)]->isChecked() ? "1" : "0");
        for (int j = 0; j < 12; ++j) {
            const QString shown = j < 10 ? cbxContourVal[static_cast<std::size_t>(j)]->text()
                                         : tbxUserVal[static_cast<std::size_t>(j)]->text();
            // For the first ten rows the check box caption is the only place the level is held, so
            // it is cut back to its number here: "0.005 mV/m" is stored as "0.005".
            Put(QStringLiteral("CVal%1").arg(j), LeadingLevel(shown));
            Put(QStringLiteral("CSel%1").arg(j), cbxContourVal[static_cast<std::size_t>(j)]->isChecked() ? "1" : "0");
            Put(QStringLiteral("CCol%1").arg(j), QString::number(colors_[static_cast<std::size_t>(j)]));
        }
    }
    Put(QStringLiteral("Con_Cancel"), cancelled_ ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("Con_Proposed"), proposed_ ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmContourAMAsk::cmdOK_Click()
{
    // Both user levels are kept for the next showing, ticked or not: each
    // must be a level; a refused one keeps the window open on its page.
    for (int j = 10; j < 12; ++j) {
        QLineEdit* box = tbxUserVal[static_cast<std::size_t>(j)];
        if (numberbox::Refusal(box->text(), UserLevelCaption(j), kUserLevelMvm)) {
            // The user page is brought forward before Read is called on the refused box, which may
            // be on the hidden page when OK is pressed from "Proposed".
            TabStrip1->setCurrentIndex(0);
            numberbox::Read(box);
            return;
        }
    }
    // OK with nothing ticked on the page it takes would make no contour and
    // say nothing (a new installation starts with every box clear): the
    // window stays up until a contour is ticked or Cancel is pressed.
    const bool proposed = TabStrip1->currentIndex() == 1;
    // Generic because the two box arrays differ in length, twelve and seven, and so in type.
    const auto ticked = [](const auto& boxes) {
        return std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox* b) { return b->isChecked(); });
    };
    if (!(proposed ? ticked(cbxContourProp) : ticked(cbxContourVal))) {
        MsgBox(QStringLiteral("No contour is ticked on the %1 page: tick the contours to make, or press Cancel to "
                              "make none.")
                   .arg(proposed ? QStringLiteral("Proposed") : QStringLiteral("User Defined")),
               vbOKOnly + vbExclamation, windowTitle());
        return;
    }
    proposed_ = proposed;
    cancelled_ = false;
    UpdateMe();
    accept();
}

void frmContourAMAsk::cmdCancel_Click()
{
    proposed_ = false;
    cancelled_ = true;
    UpdateMe();
    // Called with its class name, because this class's own reject does nothing and would leave the
    // dialog open.
    QDialog::reject();
}

// QDialog sends both the close request and its own Esc handling here; the empty body keeps the
// dialog from closing without its answer being stored.
void frmContourAMAsk::reject() {}

void frmContourAMAsk::keyPressEvent(QKeyEvent* event)
{
    // Must be caught before the base class, which would turn Esc into the empty reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmContourAMAsk::lbColor_DblClick(int j)
{
    const auto c = CurrentDialogService().GetColor(QStringLiteral("Select Color"),
                                                    VbToQColor(colors_[static_cast<std::size_t>(j)]), this);
    // No colour comes back when the choice is dismissed, and the swatch then stays as it was.
    if (c)
        SetSwatch(j, QColorToVb(*c));
}

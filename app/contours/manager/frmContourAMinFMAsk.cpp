/*
 * Edits the level, colour, identifier and description of an AM contour, with the settings store as
 * the way in and out. The constructor builds the controls and calls InitMe, which fills them from
 * the stored values. OK and Cancel both end in Finish, which sets cancelled_, lets UpdateMe write
 * the answer and then closes the dialog. The colour is held as a number in color_, and the label
 * only displays it.
 */
#include "app/contours/manager/frmContourAMinFMAsk.h"

#include "app/contours/ContourFile.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/VbColor.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace {

const QString kSection = QStringLiteral("AMContour");

// The AM contour's level, as the AM contour request's own user levels.
constexpr numberbox::Range kLevelMvm = kAmContourLevel_mVm;

QString Read(const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kSection, QString::fromLatin1(key), def);
}

void Write(const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kSection, QString::fromLatin1(key), value);
}

}  // namespace

frmContourAMinFMAsk::frmContourAMinFMAsk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContourAMinFMAsk"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    tbxContourVal = new QLineEdit;
    tbxContourVal->setObjectName(QStringLiteral("tbxContourVal"));
    tbxContourVal->setFixedWidth(modUtilForm::PxX(855));
    // The level the AM contour is drawn at: read whole at OK, never by its
    // leading digits ("-5" was stored as typed and the request then said
    // only that no contour could be made).
    numberbox::Declare(tbxContourVal, QStringLiteral("Contour Value (mV/m)"), kLevelMvm);
    lb = new QLabel(QStringLiteral(" mV\\m"));
    lbColor = new QLabel;
    // A QLabel does not paint its own background by default; without this the colour SetColor puts
    // in the palette would not show.
    lbColor->setAutoFillBackground(true);
    lbColor->setFixedSize(modUtilForm::PxX(750), modUtilForm::PxY(255));
    // QLabel has no double-click signal, so the dialog watches the label's events and eventFilter
    // turns the double-click into lbColor_DblClick.
    lbColor->installEventFilter(this);
    tbxIdent = new QLineEdit;
    tbxIdent->setObjectName(QStringLiteral("tbxIdent"));
    tbxDescript = new QLineEdit;
    tbxDescript->setObjectName(QStringLiteral("tbxDescript"));
    // The buttons come first in the tab order.
    auto* buttons = new QVBoxLayout;
    companion::AddOkCancel(this, buttons, {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }});
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(contourmgr::Framed(this, "Contour Value:", {tbxContourVal, lb}), 0, 0);
    grid->addWidget(contourmgr::Framed(this, "Color:", {lbColor}), 0, 1);
    grid->addWidget(contourmgr::Framed(this, "Identifier:", {tbxIdent}), 1, 0, 1, 2);
    grid->addWidget(contourmgr::Framed(this, "Description:", {tbxDescript}), 2, 0, 1, 2);
    grid->addLayout(buttons, 0, 2, 3, 1);
    // An exception here must not leave the constructor, or there would be no dialog at all. It is
    // trapped, the steps after the failed one are skipped, and the controls already built remain.
    try {
        companion::MoveToKept(this, "frmContourAMinFMAsk");
        modUtilForm::UpdateFormList("frmContourAMinFMAsk", "Load");
        setWindowTitle(QStringLiteral("Add AM Contour:"));
        InitMe();
    } catch (...) {
        companion::Trap("frmContourAMinFMAsk", "Form_Load");
    }
}

frmContourAMinFMAsk::~frmContourAMinFMAsk() { companion::KeepPlace(this, "frmContourAMinFMAsk", false, "Unload"); }

void frmContourAMinFMAsk::ShowModal() { contourmgr::ShowModalDialog(*this); }

void frmContourAMinFMAsk::SetColor(std::int32_t color)
{
    // Number and display are set together here, so they cannot drift apart. The stored value is
    // the number itself; the conversion serves the label alone.
    color_ = color;
    QPalette pal = lbColor->palette();
    pal.setColor(QPalette::Window, VbToQColor(color));
    lbColor->setPalette(pal);
}

void frmContourAMinFMAsk::InitMe()
{
    // A stored value that is not one number keeps its default, logged once.
    SetColor(static_cast<std::int32_t>(
        IntInRange(Read("InFMCol", QStringLiteral("16711680")), 16711680, 0, 0xFFFFFF, QStringLiteral("AMContour InFMCol"))));
    // Shown with three decimals, so a stored "2.0" appears as "2.000". If the user leaves the box
    // alone, that reformatted text is what OK writes back.
    tbxContourVal->setText(contourmgr::VbFormat(
        NumberInRange(Read("InFMCVal", QStringLiteral("2.0")), 2.0, 0.0, std::numeric_limits<float>::max(),
                      QStringLiteral("AMContour InFMCVal")),
        QStringLiteral("0.000")));
    tbxIdent->setText(Read("InFMIdent", QStringLiteral("User")));
    tbxDescript->setText(Read("InFMDescript", QStringLiteral("AM Contour")));
}

void frmContourAMinFMAsk::UpdateMe()
{
    // After Cancel the four stored values stay as they were, so the next dialog opens with the
    // last accepted ones.
    if (!cancelled_) {
        Write("InFMCol", QString::number(color_));
        Write("InFMCVal", tbxContourVal->text());
        Write("InFMIdent", tbxIdent->text());
        Write("InFMDescript", tbxDescript->text());
    }
    // Written for both outcomes: a "True" left by an earlier Cancel would otherwise still stand
    // after this OK.
    Write("Con_Cancel", cancelled_ ? QStringLiteral("True") : QStringLiteral("False"));
}

bool frmContourAMinFMAsk::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbColor && event->type() == QEvent::MouseButtonDblClick) {
        lbColor_DblClick();
        // True ends the event here; everything else goes on to QDialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmContourAMinFMAsk::lbColor_DblClick()
{
    try {
        std::int32_t start = color_;
        // The picker works on a copy, so color_ changes only through SetColor. An answer of -1 is
        // taken as no choice and leaves the colour alone.
        const std::int32_t c = modUtils::getColorDialog(start);
        if (c != -1)
            SetColor(c);
    } catch (...) {
        companion::Trap("frmContourAMinFMAsk", "lbColor_DblClick");
    }
}

void frmContourAMinFMAsk::cmdOK_Click()
{
    // A text the number box refuses keeps the dialog open with nothing stored. The number itself
    // is not used further, because UpdateMe stores the text of the box.
    if (!numberbox::Read(tbxContourVal))
        return;
    Finish(false, "cmdOK_Click");
}

void frmContourAMinFMAsk::cmdCancel_Click() { Finish(true, "cmdCancel_Click"); }

void frmContourAMinFMAsk::Finish(bool cancelled, const char* procedure)
{
    try {
        // Must come before UpdateMe, which decides by it what to write.
        cancelled_ = cancelled;
        UpdateMe();
    } catch (...) {
        companion::Trap("frmContourAMinFMAsk", procedure);
    }
    // Outside the try, so the dialog also closes after a trapped write error, with the result code
    // of the button pressed.
    done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

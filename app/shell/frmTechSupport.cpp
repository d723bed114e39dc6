/*
 * Shows how to reach technical support, with a button that opens the web page. The text and the
 * button's state are worked out once, in the constructor, from the settings for the e-mail address
 * and the web page. Closing merely hides the window, so Instance can show the same one again; the
 * position is saved when the object is destroyed.
 */
#include "app/shell/frmTechSupport.h"

#include "app/core/windows/modDesktop.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/ProgramWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/shell/ShellUi.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>


// Four cases: with both settings the second line ends in "or at our website.", with one it names
// just that one, and with neither the first line stands alone and ends in a full stop.
QString frmTechSupport::MessageText()
{
    // The second line names only what the settings give: no address is shipped.
    const QString email = SupportEmail();
    const bool web = !SupportWebPage().isEmpty();
    const QString first = QStringLiteral("For Technical assistance contact Zorvane");
    if (!email.isEmpty())
        return first + QStringLiteral("\r\n  at ") + email + (web ? QStringLiteral(" or at our website.") : QStringLiteral("."));
    if (web)
        return first + QStringLiteral("\r\n  at our website.");
    return first + QLatin1Char('.');
}

frmTechSupport::frmTechSupport(QWidget* owner) : QDialog(owner)
{
    using namespace ShellUi;
    setObjectName(QStringLiteral("frmTechSupport"));
    setWindowTitle(QStringLiteral("Technical Support"));
    // CustomizeWindowHint with the title hint alone gives a title bar without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(PxX(4680), PxY(3150));
    lblMainMessage = new QLabel(this);
    // The message in its 12-point font takes more lines than its first
    // height held: it has the room down to the web page button.
    lblMainMessage->setGeometry(PxX(240), PxY(120), PxX(4095), PxY(2040));
    lblMainMessage->setWordWrap(true);
    cmdvandrik = new QPushButton(QStringLiteral("Zorvane Web Page"), this);
    cmdvandrik->setGeometry(PxX(360), PxY(2280), PxX(2775), PxY(375));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setGeometry(PxX(3360), PxY(2640), PxX(1095), PxY(375));
    // Return closes the window, as Close does; it does not open the web page.
    cmdClose->setDefault(true);
    connect(cmdvandrik, &QPushButton::clicked, this, &frmTechSupport::cmdvandrik_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmTechSupport::cmdClose_Click);

    ShellUi::RestorePosition(this, QStringLiteral("frmTechSupport"), false);
    modUtilForm::UpdateFormList("frmTechSupport", "load");
    // Changes a copy of the label's font, so the family and style stay and the size alone differs.
    QFont f = lblMainMessage->font();
    f.setPointSize(12);
    lblMainMessage->setFont(f);
    lblMainMessage->setText(MessageText());
    // With no page set, the disabled button keeps a click from calling cmdvandrik_Click with an
    // empty address.
    if (SupportWebPage().isEmpty()) {
        cmdvandrik->setEnabled(false);
        cmdvandrik->setToolTip(QStringLiteral("No web page address is set (the setting Support/WebPage)."));
    }
}

// Balances the "load" entry made in the constructor. Hiding the window does not come here, so it
// stays in the form list while hidden.
frmTechSupport::~frmTechSupport()
{
    ShellUi::SavePosition(this, QStringLiteral("frmTechSupport"), false);
    modUtilForm::UpdateFormList("frmTechSupport", "unload");
}

frmTechSupport& frmTechSupport::Instance()
{
    return ProgramWindow<frmTechSupport>();
}

// Errors are caught here because an exception must not leave a slot and pass through Qt's event
// loop.
void frmTechSupport::cmdvandrik_Click()
{
    try {
        OpenThisDoc(this, SupportWebPage(), QString());
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmTechSupport:cmdvandrik_Click:1", show, std::current_exception());
    }
}

void frmTechSupport::cmdClose_Click()
{
    hide();
    if (QWidget* main = modUtilForm::MainWindow())
        main->raise();
}

void frmTechSupport::closeEvent(QCloseEvent* event)
{
    event->ignore();   // no close box: "Close" hides it
    cmdClose_Click();
}

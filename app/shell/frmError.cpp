/*
 * Gathers error texts in text_ and shows them in a read-only box that follows the window's size.
 * The constructor takes the stored size or a default, and its final resize lets resizeEvent()
 * place the controls. The position is saved on destruction, not when Close hides the window.
 */
#include "app/shell/frmError.h"

#include "app/core/windows/modUtilForm.h"
#include "app/shell/ShellUi.h"

#include <QCheckBox>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

frmError::frmError(QWidget* owner) : QDialog(owner)
{
    using namespace ShellUi;
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Errors:"));
    TB = new QPlainTextEdit(this);
    TB->setReadOnly(true);
    frC = new QFrame(this);
    cmdOK = new QPushButton(QStringLiteral("Close"), frC);
    cboUseINI = new QCheckBox(QStringLiteral("Use INI Database."), frC);
    cboUseINI->setGeometry(PxX(240), PxY(240), PxX(1815), PxY(255));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    long w = -1, h = -1;
    ShellUi::RestorePosition(this, QStringLiteral("frmError"), false, &w, &h);
    if (w == -1 || h == -1) {
        w = 6120;
        h = 4300;
    }
    modUtilForm::UpdateFormList("frmError", "Load");
    // Must be true before resize(): until then resizeEvent() leaves the controls unplaced.
    laidOut_ = true;
    resize(PxX(w), PxY(h));
}

frmError::~frmError()
{
    ShellUi::SavePosition(this, QStringLiteral("frmError"), true);
    modUtilForm::UpdateFormList("frmError", "unLoad");
}

void frmError::AddText(const QString& NewText)
{
    if (NewText.isEmpty())
        text_.clear();
    else
        text_ += QStringLiteral("\r\n\r\n") + NewText;
    TB->setPlainText(text_);
}

QString frmError::Text() const { return text_; }

void frmError::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!laidOut_ || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    using namespace ShellUi;
    const long w = std::max<long>(TwipsX(width()), 2500);
    const long h = std::max<long>(TwipsY(height()), 2200);
    // Below the least size the window is resized and the layout left to the event this causes:
    // 2000 twips wide becomes 2500.
    if (PxX(w) != width() || PxY(h) != height()) {
        resize(PxX(w), PxY(h));
        return;
    }
    // At the default 6120 x 4300 the text box gets 5970 x 3100 and the frame below runs from 3220
    // to 4220.
    const long tbW = w - 150, tbH = h - 1200;
    TB->setGeometry(0, 0, PxX(tbW), PxY(tbH));
    frC->setGeometry(0, PxY(tbH + 120), PxX(tbW), PxY(1000));
    cmdOK->setGeometry(PxX(w - 1300), PxY(480), PxX(1095), PxY(375));
}

#include "app/core/windows/frmMessage.h"

#include "app/core/windows/modUtilForm.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

frmMessage::frmMessage(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMessage"));
    // A note of work going on: the keys stay where the user works.
    setAttribute(Qt::WA_ShowWithoutActivating);
    lbMessage = new QLabel(this);  // owned by the window
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    lbMessage->setAlignment(Qt::AlignCenter);
    lbMessage->setMinimumWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbMessage);
}

frmMessage& frmMessage::Instance()
{
    static QPointer<frmMessage> instance;
    if (!instance)
        instance = new frmMessage(modUtilForm::MainWindow());  // owned by its parent, or deleted at close below
    if (!instance->parent())
        instance->setAttribute(Qt::WA_DeleteOnClose, false);
    return *instance;
}

void frmMessage::SetMessage(const QString& text)
{
    lbMessage->setText(text);
}

QString frmMessage::Message() const
{
    return lbMessage->text();
}

void frmMessage::Show()
{
    show();
    raise();
}

void frmMessage::showEvent(QShowEvent* event)
{
    modUtilForm::UpdateFormList("frmMessage", "load");
    QWidget::showEvent(event);
}

void frmMessage::hideEvent(QHideEvent* event)
{
    modUtilForm::UpdateFormList("frmMessage", "unload");
    QWidget::hideEvent(event);
}

/*
 * Builds the widgets the companion windows share and carries out their common endings: apply,
 * cancel, failure messages and the place kept for the next opening. AddButtons and AddChoices
 * create widgets through the caller's pointer slots, so those pointers are good only after the
 * call; AddOkCancel and AddUserLevel are built on them. AddRows takes fields that already exist.
 */
#include "app/contours/manager/ContourCompanion.h"

#include "app/contours/FMContourInfo.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/MsgBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTableWidget>

#include <string>

namespace companion {

// To be called inside a catch block: std::current_exception gives the exception being handled, and
// a null pointer elsewhere.
void Trap(const char* form, const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string(form) + ":" + procedure + ":", ask, std::current_exception());
}

void SayFailure(const QString& title, const std::exception& e)
{
    MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, title);
}

void MoveToKept(QWidget* window, const char* form)
{
    modUtilForm::RestoreFormPosn(window, form, false);
}

void KeepPlace(const QWidget* window, const char* form, bool withSize, const char* listed)
{
    // Both calls share one try, so a failure to save the place also skips the list of loaded
    // forms.
    try {
        modUtilForm::SaveFormPosn(window, form, withSize);
        if (listed)
            modUtilForm::UpdateFormList(form, listed);
    } catch (...) {
    }
}

void LockManager(ContourManagerCore* manager, bool locked)
{
    if (!manager)
        return;
    manager->MSFlexGrid1->setEnabled(!locked);
    manager->TabStrip1->setEnabled(!locked);
}

void AddButtons(QWidget* owner, QBoxLayout* into, std::initializer_list<ButtonItem> buttons)
{
    for (const ButtonItem& b : buttons) {
        *b.button = new QPushButton(QString::fromLatin1(b.caption), owner);
        into->addWidget(*b.button);
        // The owner is the connection's context, so the click handler is dropped with the window
        // and cannot run after it is destroyed.
        QObject::connect(*b.button, &QPushButton::clicked, owner, b.click);
    }
}

void ApplyThenClose(QWidget* window, const QPushButton* apply, const std::function<void()>& applyNow)
{
    if (apply->isEnabled())
        applyNow();
    // An exception from applyNow passes this by, and the window stays open.
    window->close();
}

void CloseCancelled(QWidget* window, QString& answer)
{
    // Set before the close, so that whatever the closing sets off already finds the answer.
    answer = QStringLiteral("Cancel");
    window->close();
}

void AddChoices(QGroupBox* box, std::initializer_list<Choice> choices, bool column)
{
    QBoxLayout* l = column ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    // Qt makes radio buttons with the same parent exclusive, so each box holds one choice. None is
    // checked here; that is left to the caller.
    for (const Choice& c : choices) {
        *c.slot = new QRadioButton(QString::fromLatin1(c.caption), box);
        l->addWidget(*c.slot);
    }
}

UserLevel AddUserLevel(QWidget* parent, QBoxLayout* into, std::initializer_list<Choice> curves,
                       const QString& caption)
{
    UserLevel u;
    u.curveFrame = new QGroupBox(QStringLiteral("Curve F-50:"), parent);
    AddChoices(u.curveFrame, curves, false);
    u.dBuFrame = new QGroupBox(QStringLiteral("dBu"), parent);
    u.dBu = new QLineEdit(QStringLiteral("70"), u.dBuFrame);
    // A contour's field, as the contour engines draw it.
    numberbox::Declare(u.dBu, caption, kContourField_dBu);
    (new QHBoxLayout(u.dBuFrame))->addWidget(u.dBu);
    into->addWidget(u.curveFrame);
    into->addWidget(u.dBuFrame);
    return u;
}

void AddOkCancel(QWidget* owner, QBoxLayout* into, ButtonItem ok, ButtonItem cancel)
{
    AddButtons(owner, into, {ok, cancel});
    (*ok.button)->setDefault(true);
}

void AddRows(QFormLayout* form, std::initializer_list<FieldRow> rows)
{
    for (const FieldRow& r : rows)
        form->addRow(QString::fromLatin1(r.caption), r.field);
}

}  // namespace companion

/*
 * Lets the components' error traps speak through the program's message boxes. The trap holds one
 * shared host object, which tells it whether a window can be shown, clears the busy pointer on
 * entry, and shows a box whose result says whether to go on.
 */
#include "app/core/ComponentTrapHost.h"

#include "platform/trap/ComponentErrTrap.h"
#include "platform/ui/MsgBox.h"

#include <QGuiApplication>

#include <memory>

namespace {

class ProgramWindows : public ComponentTrapHost {
public:
    bool CanShow() const override
    {
        return MsgBoxCanShow();
    }
    void TrapEntered() override
    {
        // A busy pointer would hide that the program waits for an answer.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        // Override pointers stack, so a single restore could uncover another busy one; they are
        // not put back afterwards.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    bool Show(Box box, const std::string& text, const std::string& title) override
    {
        switch (box) {
        case Box::AskToContinue:
            // Any answer but No counts as continuing.
            return MsgBox(text + "\n" + "Attempt to Continue?", vbYesNo + vbCritical, title) != vbNo;
        case Box::Critical:
            MsgBox(text, vbOKOnly + vbCritical, title);
            return true;
        case Box::Notice:
            MsgBox(text, vbOKOnly, title);
            return true;
        }
        return true;
    }
};

}  // namespace

void InstallComponentTrapHost() { ComponentErrTrap::SetHost(std::make_shared<ProgramWindows>()); }

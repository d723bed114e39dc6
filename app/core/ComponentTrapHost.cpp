#include "app/core/ComponentTrapHost.h"

#include "platform/trap/ComponentErrTrap.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QThread>

#include <memory>

namespace {

class ProgramWindows : public ComponentTrapHost {
public:
    bool CanShow() const override
    {
        const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        return app && QThread::currentThread() == app->thread();
    }
    void TrapEntered() override
    {
        // A busy pointer would hide that the program waits for an answer.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    bool Show(Box box, const std::string& text, const std::string& title) override
    {
        switch (box) {
        case Box::AskToContinue:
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

// Quellbox01-windows: the path-loss server with its windows. Quellbox01 hands itself over to this
// program when it is to serve clients on a display; every other run (--batch, --import) works
// here as there, without windows.
#include "server/pathloss/ServerProgram.h"
#include "server/pathloss/windows/ServerWindows.h"

#include "platform/tools/ProgramIcon.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            std::cout << pathloss::kWindowProgramName
                      << ": Quellbox01 with its windows, started by Quellbox01 to serve clients on a display\n";
    pathloss::WindowPart part;
    part.makeApplication = [](int& count, char** args) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, args);
    };
    part.showWindows = [](pathloss::Communications& server) -> std::unique_ptr<QObject> {
        InstallProgramIcon();   // its windows show the program's icon
        QApplication::setQuitOnLastWindowClosed(false);
        return std::make_unique<pathloss::ServerWindows>(server, SettingsStore::instance());
    };
    return pathloss::RunServer(argc, argv, &part);
}

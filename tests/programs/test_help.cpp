// Every program asked for --help answers: its usage on standard output, the
// usage naming --help itself, exit status 0, and nothing started (no display,
// no folders written).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Program {
    QString name;
    QString path;
};

// NAME=PATH|... as the build lists them.
std::vector<Program> Programs()
{
    std::vector<Program> out;
    for (const QString& entry : QStringLiteral(ORBALYX_HELP_PROGRAMS).split('|', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf('=');
        out.push_back({entry.left(eq), entry.mid(eq + 1)});
    }
    return out;
}

}  // namespace

TEST(ProgramHelp, EveryProgramPrintsItsUsageOnStandardOutputAndExitsZero)
{
    const std::vector<Program> programs = Programs();
    // The desktop program, the path-loss server and the field program at least.
    for (const char* must : {"orbalyx", "Quellbox01", "ptpfield"}) {
        EXPECT_TRUE(std::any_of(programs.begin(), programs.end(),
                                [&](const Program& p) { return p.name == QLatin1String(must); }))
            << must << " is not among the programs of the build";
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const Program& p : programs) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(p.name.toStdString() + " " + flag);
            QProcess proc;
            // No display, and a home of its own: an answer to --help needs neither.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("HOME", home.path());
            env.insert("XDG_CONFIG_HOME", home.filePath("config"));
            env.insert("XDG_DATA_HOME", home.filePath("data"));
            proc.setProcessEnvironment(env);
            proc.setWorkingDirectory(home.path());
            proc.start(p.path, {QString::fromLatin1(flag)});
            ASSERT_TRUE(proc.waitForStarted(30000)) << p.path.toStdString();
            if (!proc.waitForFinished(60000)) {
                proc.kill();
                proc.waitForFinished(10000);
                ADD_FAILURE() << "no answer within a minute";
                continue;
            }
            const QString out = QString::fromLocal8Bit(proc.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(proc.readAllStandardError());
            EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(proc.exitCode(), 0) << "standard error: " << err.toStdString();
            EXPECT_FALSE(out.trimmed().isEmpty()) << "standard error: " << err.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String("--help"))) << out.toStdString();
            EXPECT_TRUE(out.contains(p.name, Qt::CaseInsensitive)) << out.toStdString();
        }
    }
    // Nothing was made in the working folder (a program taking --help for a
    // file or folder name would have made one there).
    const QStringList left = QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    for (const QString& f : left)
        EXPECT_NE(f, QStringLiteral("--help")) << "a program wrote " << f.toStdString();
}

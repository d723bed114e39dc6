// Every road the shipped Help gives (each of its sections of numbered steps),
// walked to its end from a program started in each mode: the road's own mode reached
// by the mode button where the program started in another. The roads are the
// Help's own headings, so a road added to the Help and walked by no test fails
// here. Each walk is a program of its own (this test program run again on the
// road's walks), so no start mode's run hides a leftover of another's.
#include "app/shell/ShellToolWindows.h"
#include "tests/integration/ProgramFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace integration {
namespace {

// The walks that take a road's steps as the Help words them, by the road's
// heading.
const std::map<QString, QStringList>& RoadWalks()
{
    static const std::map<QString, QStringList> walks = {
        {QStringLiteral("A first FM job"),
         {QStringLiteral("FirstFMJob.FromAFreshUserFolderToAnOpenJob"),
          QStringLiteral("FirstFMJob.TheDocumentsContourOverTheShippedTerrainShowsTheirFigures")}},
        {QStringLiteral("A first TV job"), {QStringLiteral("HelpTVRoad.TheHelpsTVRoadShowsItsFigures")}},
        {QStringLiteral("A first AM job"), {QStringLiteral("FirstAMJob.TheHelpsAMRoadShowsItsFigures")}},
        {QStringLiteral("A first coverage study"),
         {QStringLiteral("FirstCoverageStudy.FromTheQueueToTheCoverageAndInterferenceKeys")}},
        {QStringLiteral("Printing the map and making a PDF"),
         {QStringLiteral("HelpPrinting.TheHelpsPrintingStepsMakeTheJobsPdfInItsFolder")}},
    };
    return walks;
}

struct HelpRoad {
    QString heading;
    QString mode;   // "FM", "TV" or "AM"
};

// The Help's roads, its sections of numbered steps, each in the mode its
// text names ("FM mode", "TV Mode"), or, naming none, in the mode the program
// starts in by default, as the Help's "Starting the program" gives it.
std::vector<HelpRoad> HelpRoads(const QString& help)
{
    static const QRegularExpression byDefault(QStringLiteral("\\((FM|TV|AM) is the default\\)"));
    const QString fallback = byDefault.match(help).captured(1);
    EXPECT_FALSE(fallback.isEmpty()) << "the Help does not say which mode the program starts in";
    static const QRegularExpression heading(QStringLiteral("^## ([^\\n]+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression firstStep(QStringLiteral("^1\\. "), QRegularExpression::MultilineOption);
    static const QRegularExpression named(QStringLiteral("\\b(FM|TV|AM) [Mm]ode\\b"));
    std::vector<HelpRoad> roads;
    for (auto m = heading.globalMatch(help); m.hasNext();) {
        const QRegularExpressionMatch h = m.next();
        const qsizetype end = help.indexOf(QLatin1String("\n## "), h.capturedEnd());
        const QString section = help.mid(h.capturedEnd(), end < 0 ? -1 : end - h.capturedEnd());
        if (!firstStep.match(section).hasMatch())
            continue;
        const QString mode = named.match(section).captured(1);
        roads.push_back({h.captured(1), mode.isEmpty() ? fallback : mode});
    }
    return roads;
}

QString WithoutNoise(const QString& output)
{
    QStringList kept;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("This plugin does not support")))
            kept << line;
    return kept.join(QLatin1Char('\n')).right(6000);
}

TEST(HelpRoadsInEveryMode, EveryRoadRunsToItsEndWhateverModeTheProgramStartedIn)
{
    QFile file(shelltools::DocumentationFolder() + QStringLiteral("/README.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const std::vector<HelpRoad> roads = HelpRoads(QString::fromUtf8(file.readAll()));
    ASSERT_FALSE(roads.empty()) << "the Help gives no road";
    QStringList modesWithRoads, headings;
    for (const HelpRoad& road : roads) {
        modesWithRoads << road.mode;
        headings << road.heading;
    }
    // A road walked here that the Help no longer gives as steps is named.
    for (const auto& [heading, walks] : RoadWalks())
        EXPECT_TRUE(headings.contains(heading)) << "the Help has no steps headed \"" << heading.toStdString() << "\"";
    for (const char* mode : {"FM", "TV", "AM"})
        EXPECT_TRUE(modesWithRoads.contains(QLatin1String(mode))) << "the Help gives no road in " << mode << " mode";
    for (const char* start : {"FM", "TV", "AM"}) {
        for (const HelpRoad& road : roads) {
            SCOPED_TRACE("started in " + std::string(start) + " mode, the road \"" + road.heading.toStdString() +
                         "\" in " + road.mode.toStdString() + " mode");
            const auto walks = RoadWalks().find(road.heading);
            if (walks == RoadWalks().end()) {
                ADD_FAILURE() << "no test walks this road of the Help";
                continue;
            }
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kRoadStartEnv), QString::fromLatin1(start));
            program.setProcessEnvironment(env);
            program.setProcessChannelMode(QProcess::MergedChannels);
            program.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=") + walks->second.join(QLatin1Char(':'))});
            // A walk takes seconds; its server's bound, ten minutes, is the road's.
            if (!program.waitForFinished(10 * 60 * 1000)) {
                program.kill();
                program.waitForFinished(10000);
                ADD_FAILURE() << "the walk did not end:\n" << WithoutNoise(QString::fromUtf8(program.readAll())).toStdString();
                continue;
            }
            const QString output = QString::fromUtf8(program.readAll());
            const QString passed = QStringLiteral("[  PASSED  ] %1 test").arg(walks->second.size());
            EXPECT_TRUE(program.exitCode() == 0 && output.contains(passed) && !output.contains(QLatin1String("[  SKIPPED ]")))
                << WithoutNoise(output).toStdString();
        }
    }
}

}  // namespace
}  // namespace integration

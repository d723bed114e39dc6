#pragma once
// The window crawl of one service split into parts that run side by side,
// each in a process of its own: together they walk every command and every
// step of the one walk, each once, in the walk's order. What a judge can only
// say of the whole walk (every window reached, every command run) is judged
// over the records the parts leave (CrawlRecords).

#include <QString>
#include <QStringList>

namespace crawlparts {

// The steps of a service's walk beside its commands, in the order it takes
// them after the commands: Job Information's Save As (and the comments it
// keeps), the Coverage Manager's refusal where the job has no coverage, the
// settings windows' ticks, each group of the roads to the windows no command
// opens (`roads`, CrawlReach's groups), and File > New Job over the changed job.
inline QStringList Steps(const QStringList& roads)
{
    QStringList steps{QStringLiteral("walk:SaveAs"), QStringLiteral("walk:CoverageRefused"), QStringLiteral("walk:Ticks")};
    for (const QString& r : roads)
        steps << QStringLiteral("road:") + r;
    steps << QStringLiteral("walk:NewJob");
    return steps;
}

// Part `index` (from 0) of `count`: the commands in one run of the walk's
// order (the runs as even as whole commands make them), and the steps dealt
// one to a part from the last part down.
inline QStringList PartOf(const QStringList& commands, const QStringList& steps, int index, int count)
{
    const auto from = [&](int part) { return commands.size() * part / count; };
    QStringList part = commands.mid(from(index), from(index + 1) - from(index));
    for (qsizetype s = 0; s < steps.size(); ++s)
        if (count - 1 - int(s % count) == index)
            part << steps[s];
    return part;
}

}  // namespace crawlparts

// The stored flags of the program, each read by its one reader alone: a
// place that reads a flag's setting itself (the census counts taking only
// "1" where the window stores "True") is named, so the crawl's tick judged
// by the shared reader is the tick every engine takes.
#include "tests/integration/windows/CrawlReaders.h"

#include "app/core/StoredFlags.h"

#include <gtest/gtest.h>

TEST(CrawlReaders, EveryStoredFlagIsReadThroughItsOneReaderAlone)
{
    QStringList faults;
    for (const storedflags::Flag* f : storedflags::All())
        faults << crawlreaders::OwnReadingFaults(QStringLiteral("the program's sources"), QStringLiteral("its tick"), *f);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(storedflags::All().size(), 20u) << "the flags' table was not read";
}

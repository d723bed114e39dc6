// The failures a check records through the test framework, caught rather than
// failing the test that runs it: for tests of the checks themselves (a judge of
// windows, a document's figures), which must fail where a fault is and pass
// where none is.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace testmain {

// Each failure `check` records, its message whole.
inline QStringList FailuresOf(const std::function<void()>& check)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catching(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check();
    }
    QStringList out;
    for (int i = 0; i < results.size(); ++i)
        out << QString::fromUtf8(results.GetTestPartResult(i).message());
    return out;
}

}  // namespace testmain

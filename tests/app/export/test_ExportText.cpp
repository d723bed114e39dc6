/*
 * Checks the text helpers of the exports against tables of exact expected text, then WriteLines
 * against real files. The numbers must come out with a decimal point and fixed rounding, and the
 * names, XML and CSV cells with their special characters removed or escaped. WriteLines reports a
 * failure by throwing and must leave an earlier file as it was.
 */
#include "app/export/ExportText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <unistd.h>

using namespace exporttext;

TEST(ExportText, NumberTextHasFifteenDigitsAndNoLocale)
{
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double; fifteen significant digits bring it back to
    // 0.3.
    const Case cases[] = {
        {-81.37825476106123, "-81.3782547610612"},
        {28.5, "28.5"},
        {30, "30"},
        {0, "0"},
        {-0.0, "0"},
        {0.00001, "0.00001"},
        {1234567.125, "1234567.125"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberText(c.value), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(SingleText(2146.0f), QStringLiteral("2146"));
    // Widened to a double, 0.1f reads 0.100000001490116 at fifteen digits, so a single needs a
    // shorter text of its own.
    EXPECT_EQ(SingleText(0.1f), QStringLiteral("0.1"));
}

TEST(ExportText, PicturesAlwaysUsePointAndCommaGrouping)
{
    struct Case {
        double value;
        const char* picture;
        const char* text;
    };
    // The double 2.675 lies just below that value, and rounding it exactly would give 2.67; the
    // expected 2.68 rounds the decimal digits. A negative that rounds to zero loses its sign.
    const Case cases[] = {
        {2146, "#,##0.0", "2,146.0"},
        {15, "000.0", "015.0"},
        {0.25, "##0.00000000", "0.25000000"},
        {1234567, "##,###,##0", "1,234,567"},
        {-3.14159, "##0.000", "-3.142"},
        {0.5, "0%", "50%"},
        {2.675, "0.00", "2.68"},
        {-0.0001, "0.00", "0.00"},
        {7, "#.##", "7."},
        {1.0, "0.00000", "1.00000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPicture(c.value, QString::fromLatin1(c.picture)), QString::fromLatin1(c.text))
            << c.value << " " << c.picture;
}

TEST(ExportText, EscapingColoursNamesAndCells)
{
    EXPECT_EQ(XmlEscaped(QStringLiteral("A&B <x> \"q\"")), QStringLiteral("A&amp;B &lt;x&gt; &quot;q&quot;"));
    EXPECT_EQ(KmlColor(255 | (128 << 8) | (10 << 16)), QStringLiteral("ff0A80FF"));
    EXPECT_EQ(KmlColor(0), QStringLiteral("ff000000"));
    struct Case {
        const char* in;
        const char* out;
    };
    // Without its slashes ../../etc is ....etc, so dots must be reduced after the slashes go. A
    // name with nothing left becomes an underscore.
    const Case names[] = {{"Proposed-WXYZ", "Proposed-WXYZ"}, {"a/b:c", "abc"}, {"..", "_"}, {"../../etc", ".etc"},
                          {"", "_"}, {"x<>|\"?*\\y", "xy"}};
    for (const Case& c : names) {
        const QString cleaned = CleanFileName(QString::fromLatin1(c.in));
        EXPECT_FALSE(cleaned.contains(QLatin1Char('/'))) << c.in;
        EXPECT_FALSE(cleaned.contains(QStringLiteral(".."))) << c.in;
        EXPECT_EQ(cleaned, QString::fromLatin1(c.out)) << c.in;
    }
    EXPECT_EQ(CsvCell(QStringLiteral("WXYZ")), QStringLiteral("WXYZ"));
    EXPECT_EQ(CsvCell(QStringLiteral("Smith, \"Jr\"")), QStringLiteral("\"Smith, \"\"Jr\"\"\""));
}

TEST(ExportText, FilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    WriteLines(path, {QStringLiteral("a"), QStringLiteral("b\u00e9")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The accented letter is the single byte e9; UTF-8 would give two, c3 a9.
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb\xe9\r\n"));
    f.close();

    // A folder that does not exist: an error naming the file.
    try {
        WriteLines(dir.filePath(QStringLiteral("no/such/out.txt")), {QStringLiteral("x")});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("out.txt"), std::string::npos);
    }

}

TEST(ExportText, AnUnwritableFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    WriteLines(path, {QStringLiteral("a"), QStringLiteral("b\u00e9")});
    QFile f(path);
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    // out.txt itself stays writable; what the folder now refuses is creating or renaming entries.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_THROW(WriteLines(path, {QStringLiteral("new")}), std::runtime_error);
    // Write permission must return before the test ends, or QTemporaryDir could not delete the
    // file.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb\xe9\r\n"));
}

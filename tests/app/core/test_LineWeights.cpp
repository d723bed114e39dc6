// The line weight and colour file.
#include "StartupFixture.h"

#include "app/core/BinHead.h"
#include "app/core/modLineWeights.h"

#include <QFile>

class LineWeightsTest : public StartupFixture {
protected:
    QString file(const char* name) const { return QDir(root.path()).filePath(name); }
    int trapped() const { return static_cast<int>(boxes->asked().size()); }
};

TEST_F(LineWeightsTest, ExportThenImportRestoresWeightsAndColours)
{
    for (int k = 0; k < kLineWeightKeys; ++k) {
        store->SaveSetting("Orbalyx", "ScreenLineWt", QString::number(k), QString::number(k + 1));
        store->SaveSetting("Orbalyx", "PrinterLineWt", QString::number(k), QString::number(2 * k + 1));
    }
    store->SaveSetting("Orbalyx", "ScreenLineWt", "8", "2.6 px");   // leading number, rounded
    store->SaveSetting("Orbalyx", "Colors", "cBackground", "16777215");
    store->SaveSetting("Orbalyx", "Colors", "Urban and Built-Up Land", "8388736");
    const QString path = file("mine.lwc");
    ExportDataToLWC(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(trapped(), 0);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GE(bytes.size(), 466 + 96 + 4);
    const BinHead_Type head =
        ReadBinHead(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()), 466));
    EXPECT_EQ(head.Memo.trimmed().rfind("External Line Weight and Color File: Orbalyx version 2.5 and later.  "
                                        "Created:", 0), 0u);
    // Screen weight of key 8 sits at 466 + 8 * 8, little-endian.
    EXPECT_EQ(static_cast<unsigned char>(bytes[466 + 64]), 3);

    store->DeleteSection("Orbalyx", "ScreenLineWt");
    store->DeleteSection("Orbalyx", "Colors");
    ImportDataFromLWC(path);
    EXPECT_EQ(store->GetSetting("Orbalyx", "ScreenLineWt", "8"), "3");
    EXPECT_EQ(store->GetSetting("Orbalyx", "ScreenLineWt", "11"), "12");
    EXPECT_EQ(store->GetSetting("Orbalyx", "PrinterLineWt", "11"), "23");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Colors", "Urban and Built-Up Land"), "8388736");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Colors", "cBackground"), "16777215");
    EXPECT_EQ(trapped(), 0);
}

TEST_F(LineWeightsTest, DefaultWeightIsOne)
{
    const QString path = file("defaults.lwc");
    ExportDataToLWC(path);
    ImportDataFromLWC(path);
    EXPECT_EQ(store->GetSetting("Orbalyx", "PrinterLineWt", "0"), "1");
}

TEST_F(LineWeightsTest, NothingForShortOrMissingPaths)
{
    ExportDataToLWC("a.lw");
    EXPECT_FALSE(QFile::exists("a.lw"));
    ImportDataFromLWC(file("none.lwc"));
    EXPECT_EQ(trapped(), 0);
}

TEST_F(LineWeightsTest, ForeignOrDamagedFileChangesNothing)
{
    store->SaveSetting("Orbalyx", "ScreenLineWt", "0", "4");
    const QString good = file("good.lwc");
    ExportDataToLWC(good);
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    store->SaveSetting("Orbalyx", "ScreenLineWt", "0", "7");

    struct Case {
        const char* what;
        QByteArray content;
    };
    QByteArray foreign = bytes;
    foreign.replace(bytes.indexOf("External"), 8, "Internal");
    QByteArray hugeCount = bytes.left(466 + 96);
    hugeCount.append("\xff\xff\xff\x7f", 4);
    const Case cases[] = {{"other kind", foreign},
                          {"cut in the weights", bytes.left(466 + 40)},
                          {"absurd colour count", hugeCount},
                          {"shorter than a head", QByteArray(100, 'x')}};
    for (const auto& c : cases) {
        const QString path = file("bad.lwc");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const int before = trapped();
        ImportDataFromLWC(path);
        ASSERT_EQ(trapped(), before + 1) << c.what;
        // A plain message naming the file, never the trap's question.
        const auto& box = boxes->asked().back();
        EXPECT_TRUE(box.text.contains(path)) << c.what << ": " << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("line weight and colour file"))) << c.what;
        EXPECT_FALSE(box.text.contains(QStringLiteral("Attempt to Continue"))) << c.what;
        EXPECT_EQ(box.buttons & 0xF, vbOKOnly) << c.what;
        EXPECT_EQ(store->GetSetting("Orbalyx", "ScreenLineWt", "0"), "7") << c.what;
    }
}

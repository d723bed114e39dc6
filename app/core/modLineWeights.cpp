/*
 * Copies line weights and colours from the program's settings to a binary file and back. After the
 * header come the pairs of screen and printer weights, then a colour count and, for each colour,
 * its name's length, the name and its value. The numbers after the header are 32-bit little-endian
 * and no field carries a mark, so export and import must keep exactly the same order. Both hand a
 * failure first to TellPlainFailure and go to the error trap only when that declines it.
 */
#include "app/core/modLineWeights.h"

#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modPlainFailure.h"
#include "app/core/modSettings.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {
// Export puts this at the start of the memo and import refuses a file whose memo does not begin
// with it, so changing a character would shut out files already saved.
const char* const kTitlePrefix = "External Line Weight and Color File: ";
const QString kScreen = QStringLiteral("ScreenLineWt");
const QString kPrinter = QStringLiteral("PrinterLineWt");
const QString kColors = QStringLiteral("Colors");
// Import checks the count and the name lengths it reads against these limits, so that a damaged
// number cannot start a huge loop or allocation.
constexpr qint32 kMaxColours = 10000;
constexpr qint32 kMaxNameBytes = 1024;

// The leading number of a text, rounded to a whole number (0 when none).
qint32 leadingWhole(const QString& text)
{
    // Anchored at the start, so text after the number is ignored: "2.6 pt" gives 3, "1e2" gives
    // 100 and "pt 2" gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(0).trimmed().toDouble();
    // The range is tested before the cast, which would be undefined for a value that does not fit;
    // "3e9" therefore gives 0.
    if (!std::isfinite(v) || std::abs(v) > 2147483647.0)
        return 0;
    return static_cast<qint32>(std::lround(v));
}

struct Colour {
    QString name;
    qint32 value;
};
} // namespace

void ExportDataToLWC(const QString& path)
{
    // The shortest path accepted has five characters, such as "a.lwc"; anything shorter returns
    // without a message.
    if (path.size() < 5)
        return;
    try {
        auto& s = Settings();
        const QString app = Globals().AppTitle;
        BinHead_Type head;
        head.CoName = std::string("Orbalyx");
        head.Filename = QFileInfo(path).fileName().toStdString();
        head.Memo = (QString::fromLatin1(kTitlePrefix) + QStringLiteral("Orbalyx version 2.5 and later.  Created:") +
                     QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")))
                        .toStdString();
        const QStringList colourKeys = s.GetKeys(app, kColors);
        // The header's count has only 16 bits, hence the cap at 32767. Import does not use it; it
        // relies on the 32-bit count written after the weights.
        head.numRecs = static_cast<std::int16_t>(std::min<qsizetype>(colourKeys.size(), 32767));

        FileTools::WriteFileAtomic(path, [&](QIODevice& dev) {
            const auto headBytes = WriteBinHead(head);
            dev.write(reinterpret_cast<const char*>(headBytes.data()), static_cast<qint64>(headBytes.size()));
            QDataStream out(&dev);
            out.setByteOrder(QDataStream::LittleEndian);
            for (int k = 0; k < kLineWeightKeys; ++k) {
                // 1 is the default passed for a missing key, while a stored text without a leading
                // number is written as 0.
                out << leadingWhole(s.GetSetting(app, kScreen, QString::number(k), 1));
                out << leadingWhole(s.GetSetting(app, kPrinter, QString::number(k), 1));
            }
            out << static_cast<qint32>(colourKeys.size());
            for (const QString& key : colourKeys) {
                const QByteArray name = key.toUtf8();
                // The length counts UTF-8 bytes, not characters, so "é" is written as 2. It is
                // written by hand because writeRawData adds none.
                out << static_cast<qint32>(name.size());
                out.writeRawData(name.constData(), static_cast<int>(name.size()));
                out << leadingWhole(s.GetSetting(app, kColors, key));
            }
            // The stream keeps its first error, so one test here covers everything written through
            // it.
            if (out.status() != QDataStream::Ok)
                throw FileError(QStringLiteral("Cannot write the line weight file"), path);
        });
    } catch (...) {
        // A folder that cannot be written or a file of another kind is the
        // user's to mend: said plainly, never the trap's question.
        if (modPlainFailure::TellPlainFailure(std::current_exception(), "modFMdb:ExportDataToLWC:1"))
            return;
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:ExportDataToLWC:1", show, std::current_exception());
    }
}

void ImportDataFromLWC(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    try {
        const QByteArray bytes = FileTools::ReadFile(path);
        // The size must be tested before the header is read, since the span below takes kSize
        // bytes without looking.
        if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
            throw FileError(QStringLiteral("Not a line weight and colour file"), path);
        const BinHead_Type head = ReadBinHead(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // "begins with" test.
        if (head.Memo.trimmed().rfind(kTitlePrefix, 0) != 0)
            throw FileError(QStringLiteral("Not a line weight and colour file"), path);

        // Everything is read and checked first; the settings change only when
        // the whole file was sound.
        QDataStream in(bytes.mid(static_cast<qsizetype>(BinHead_Type::kSize)));
        in.setByteOrder(QDataStream::LittleEndian);
        std::vector<std::pair<qint32, qint32>> weights(kLineWeightKeys);
        // A file that ends early does not stop this loop: the stream yields zeros and remembers
        // the error, which the status test after the count catches.
        for (auto& [screen, printer] : weights)
            in >> screen >> printer;
        std::vector<Colour> colours;
        qint32 n = 0;
        in >> n;
        if (in.status() != QDataStream::Ok || n < 0 || n > kMaxColours)
            throw FileError(QStringLiteral("Damaged line weight and colour file"), path);
        for (qint32 i = 0; i < n; ++i) {
            qint32 len = 0;
            in >> len;
            // A length of zero is refused too, because the name becomes a settings key.
            if (in.status() != QDataStream::Ok || len <= 0 || len > kMaxNameBytes)
                throw FileError(QStringLiteral("Damaged line weight and colour file"), path);
            QByteArray name(len, '\0');
            if (in.readRawData(name.data(), len) != len)
                throw FileError(QStringLiteral("Damaged line weight and colour file"), path);
            qint32 value = 0;
            in >> value;
            colours.push_back({QString::fromUtf8(name), value});
        }
        // Needed for the last colour: its value is read after the loop's final status test, so a
        // file cut off there would otherwise pass with a value of 0.
        if (in.status() != QDataStream::Ok)
            throw FileError(QStringLiteral("Damaged line weight and colour file"), path);

        auto& s = Settings();
        const QString app = Globals().AppTitle;
        for (int k = 0; k < kLineWeightKeys; ++k) {
            s.SaveSetting(app, kScreen, QString::number(k), weights[static_cast<std::size_t>(k)].first);
            s.SaveSetting(app, kPrinter, QString::number(k), weights[static_cast<std::size_t>(k)].second);
        }
        // Colours are merged by name: those absent from the file keep their setting, and of two
        // equal names the later one wins.
        for (const auto& c : colours)
            s.SaveSetting(app, kColors, c.name, c.value);
    } catch (...) {
        // A folder that cannot be written or a file of another kind is the
        // user's to mend: said plainly, never the trap's question.
        if (modPlainFailure::TellPlainFailure(std::current_exception(), "modFMdb:ImportDataFromLWC:1"))
            return;
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:ImportDataFromLWC:1", show, std::current_exception());
    }
}

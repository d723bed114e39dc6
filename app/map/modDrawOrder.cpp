/*
 * Keeps the drawing order of each service in a small binary file and loads the current service's
 * order into one shared array. InitDrawOrder is the entry at a mode change: it asks ReadDrawOrder,
 * which decodes the file or, when there is none, writes the default table and returns it. Encoding
 * and decoding work on bytes alone, apart from the disk access. A failed read deletes the file and
 * returns nothing, and InitDrawOrder relies on that deletion to get a fresh default on its second
 * try.
 */
#include "app/map/modDrawOrder.h"

#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace modMapping {
namespace {

constexpr std::int32_t E = mlEmpty;

// Places 2, 4 to 23, 26, 28, 29 and 32 are the same for the three services.
constexpr DrawOrder kFM = {5, 6, 7,  8,  9,  10, 11, 14, 15, 4, 16, 17, 18, 19, 20, 12, 13, 21, 3,
                           2, 1, 0, 22, 23, 24, 25, 28, 26, 27, E, E,  32, 33, 31, E,  E,  E};
// The index is the place and the value is the layer; a layer stands at most once in a table. Here
// the last three places draw layers 35, 36 and 34 over everything else, where the FM and AM tables
// leave those places empty.
constexpr DrawOrder kTV = {5, 6, E, 8,  9, 10, 11, 14, 15, 4, 16, 17, 18, 19, 20, 12, 13, 21, 3,
                           2, 1, 0, 22, E, E,  25, 28, 26, 27, E, E,  32, 33, 31, 35, 36, 34};
constexpr DrawOrder kAM = {E, 6, E, 8,  9, 10, 11, 14, 15, 4,  16, 17, 18, 19, 20, 12, 13, 21, 3,
                           2, 1, 0, 22, E, E,  25, E,  26, 27, 29, 30, 32, E,  33, E,  E,  E};

// The ids start right behind the head, so place index p sits at byte 466 + 4p; the last one, index
// 36, fills bytes 610 to 613.
constexpr qint64 kOrderOffset = static_cast<qint64>(BinHead_Type::kSize);

// Call it only from inside a catch block: std::current_exception gives a null pointer when no
// exception is being handled. The line argument is the caller's own step counter, not a source
// line.
void TrapSilently(const char* procedure, int line)
{
    bool show = false;
    modErrorTrap::ErrTrap(std::string("modMapping:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

// The service a file's name names; the program mode plays no part.
QString ServiceOfPath(const QString& path)
{
    // The comparison is with 0, not -1, so the name must have something before it, as it has in a
    // full path. A bare "DrawOrderAM.bin" matches at index 0 and falls through to FM.
    if (path.indexOf(QLatin1String("DrawOrderAM")) > 0)
        return QStringLiteral("AM");
    if (path.indexOf(QLatin1String("DrawOrderTV")) > 0)
        return QStringLiteral("TV");
    return QStringLiteral("FM");
}

bool IsTitle(const std::string& memo)
{
    // A memo of blanks alone, or an empty one, has no first character and is refused here; past
    // this test the search for the last non-blank must succeed, so the substring length is valid.
    const auto first = memo.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const std::string t = memo.substr(first, memo.find_last_not_of(' ') - first + 1);
    for (const char* s : {"FM", "TV", "AM"})
        if (t == DrawOrderTitle(QLatin1String(s)).toStdString())
            return true;
    return false;
}

}  // namespace

// Starts with 37 in every place, so a repaint that comes before the first InitDrawOrder finds only
// empty places. Callers get a reference to the one array and see a later mode change through it.
DrawOrder& gDrawOrder()
{
    static DrawOrder order = [] {
        DrawOrder o;
        o.fill(mlEmpty);
        return o;
    }();
    return order;
}

// The position in the table is the layer id, so the entries must stay in the order of
// MapLayer_Enum. The empty last entry lets an empty place, id 37, be looked up like the others.
const std::array<QString, kDrawPlaces + 1>& LayerNames()
{
    static const std::array<QString, kDrawPlaces + 1> names = {
        QStringLiteral("Roads 1"),
        QStringLiteral("Roads 2"),
        QStringLiteral("RailRoads"),
        QStringLiteral("Hydrology"),
        QStringLiteral("Station Callsigns"),
        QStringLiteral("Propagation Lines"),
        QStringLiteral("Map Scale"),
        QStringLiteral("NCE Analysis"),
        QStringLiteral("Census Blocks"),
        QStringLiteral("Airports & Runways"),
        QStringLiteral("Registered Towers"),
        QStringLiteral("FCC Monitoring Stations"),
        QStringLiteral("Radio Observatory Zone"),
        QStringLiteral("Table Mountain Zone"),
        QStringLiteral("Markers"),
        QStringLiteral("Cities"),
        QStringLiteral("Counties"),
        QStringLiteral("States"),
        QStringLiteral("City Boundaries"),
        QStringLiteral("ESRI"),
        QStringLiteral("Latitude/Longitude"),
        QStringLiteral("Field Measurements"),
        QStringLiteral("Map Center Crosshair"),
        QStringLiteral("TV6 Contours"),
        QStringLiteral("TV6 Interference Polygon"),
        QStringLiteral("Signal Contours"),
        QStringLiteral("Arrows"),
        QStringLiteral("Labels"),
        QStringLiteral("Station Rings"),
        QStringLiteral("M3 Conductivity"),
        QStringLiteral("R2 Conductivity"),
        QStringLiteral("White-Gray Population"),
        QStringLiteral("User Defined Vectors"),
        QStringLiteral("Desired/Undesired"),
        QStringLiteral("Urban Exclusion"),
        QStringLiteral("Land Mobile"),
        QStringLiteral("Offshore Radio"),
        QString(),
    };
    return names;
}

QString DrawOrderFileName(const QString& service)
{
    if (service == QLatin1String("AM"))
        return QStringLiteral("DrawOrderAM.bin");
    if (service == QLatin1String("FM"))
        return QStringLiteral("DrawOrderFM.bin");
    return QStringLiteral("DrawOrderTV.bin");
}

QString DrawOrderTitle(const QString& service)
{
    if (service == QLatin1String("AM"))
        return QStringLiteral("AM Job Drawing Order File.");
    if (service == QLatin1String("FM"))
        return QStringLiteral("FM Job Drawing Order File.");
    return QStringLiteral("TV Job Drawing Order File.");
}

QString DrawOrderPath(const QString& service)
{
    return QDir(Globals().gUserFolder).filePath(DrawOrderFileName(service));
}

QString ServiceOfMode(int mode)
{
    if (mode == ModeAM)
        return QStringLiteral("AM");
    if (mode == ModeTV)
        return QStringLiteral("TV");
    return QStringLiteral("FM");
}

// An unknown service gets the FM table here but the TV file name and title above, so settle the
// service before combining these functions, as InitDrawOrder does.
DrawOrder DefaultDrawOrder(const QString& service)
{
    if (service == QLatin1String("AM"))
        return kAM;
    if (service == QLatin1String("TV"))
        return kTV;
    return kFM;
}

// The path goes into the head as text only; nothing is written here. The result is the 466-byte
// head followed by 37 ids of 4 bytes, 614 in all.
QByteArray EncodeDrawOrderFile(const QString& path, const QString& title, const DrawOrder& order)
{
    BinHead_Type head;
    head.CoName = "Zorvane, Inc.";
    head.Filename = path.toLocal8Bit().toStdString();
    head.numRecs = 1;
    head.Memo = title.toLocal8Bit().toStdString();
    const auto bytes = WriteBinHead(head);
    QByteArray out(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    for (const std::int32_t id : order) {
        // Shifting an unsigned copy gives the low byte first on any host: id 37 becomes the bytes
        // 25 00 00 00 in hexadecimal.
        const auto u = static_cast<std::uint32_t>(id);
        const char le[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                            static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
        out.append(le, 4);
    }
    return out;
}

std::optional<DrawOrder> DecodeDrawOrderFile(const QByteArray& bytes)
{
    // The head is read as a fixed span of 466 bytes, so a shorter buffer must be turned away
    // first. A buffer of exactly that size with a good title gives an order with all places empty.
    if (bytes.size() < kOrderOffset)
        return std::nullopt;
    const BinHead_Type head = ReadBinHead(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
    if (!IsTitle(head.Memo.raw()))
        return std::nullopt;
    DrawOrder order;
    order.fill(mlEmpty);
    for (int p = 0; p < kDrawPlaces; ++p) {
        const qint64 at = kOrderOffset + 4 * p;
        if (at + 4 > bytes.size())
            break;   // a short file: the places it lacks stay empty
        // Goes from the high byte down, the reverse of the encoder, so 25 00 00 00 comes back as
        // 37.
        std::uint32_t u = 0;
        for (int b = 3; b >= 0; --b)
            u = (u << 8) | static_cast<std::uint8_t>(bytes[at + b]);
        order[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(u);
    }
    return order;
}

void WriteDrawOrderFile(const QString& path, const QString& title, const DrawOrder& order)
{
    FileTools::WriteFileAtomic(path, EncodeDrawOrderFile(path, title, order));
}

// Never throws to the caller: an open failure, a wrong title or a failed write of the default ends
// in the handler below and gives nullopt.
std::optional<DrawOrder> ReadDrawOrder(const QString& path)
{
    // Counts the steps for the log: 2 is opening and reading, 3 decoding, 4 choosing the default
    // and 5 writing it.
    int line = 1;
    try {
        if (FileTools::FileExists(path)) {
            line = 2;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw ErrObject(75, "Path/File access error", "modMapping.ReadDrawOrder");
            // Bytes past 614 are not read, so a longer file with a good title is accepted and its
            // tail ignored.
            const QByteArray bytes = f.read(kDrawOrderFileSize);
            f.close();
            line = 3;
            if (auto order = DecodeDrawOrderFile(bytes))
                return order;
            throw ErrObject(static_cast<long>(0x80040001), "Error Reading Drawing Order File Header",
                            "modMapping.ReadDrawOrder");
        }
        line = 4;
        const QString service = ServiceOfPath(path);
        const DrawOrder order = DefaultDrawOrder(service);
        line = 5;
        WriteDrawOrderFile(path, DrawOrderTitle(service), order);
        return order;
    } catch (...) {
        TrapSilently("ReadDrawOrder", line);
        // A bad file goes, so that the next read makes it afresh.
        try {
            FileTools::DeleteFile(path);
        } catch (...) {
        }
        return std::nullopt;
    }
}

void InitDrawOrder(const QString& service)
{
    int line = 1;
    try {
        // Settles any other text to TV before use, so that the file, its title and the fallback
        // table belong to the same service.
        const QString svc = service == QLatin1String("AM") || service == QLatin1String("FM") ? service
                                                                                            : QStringLiteral("TV");
        const QString path = DrawOrderPath(svc);
        line = 2;
        auto order = ReadDrawOrder(path);
        line = 3;
        // The second read is worth making only when the first one removed the bad file: it then
        // finds none and writes the default. If the file is still there, it would fail the same
        // way, so the default table is used directly.
        if (!order && !FileTools::FileExists(path))
            order = ReadDrawOrder(path);
        // An order that cannot be kept on disk (the per-user folder refuses
        // the write) is still the service's default for this run: the map is
        // drawn, not left blank.
        gDrawOrder() = order ? *order : DefaultDrawOrder(svc);
    } catch (...) {
        TrapSilently("InitDrawOrder", line);
    }
}

}  // namespace modMapping

#pragma once
// "Scales": the twenty map scales of the map's slider, one list for FM and TV
// and one for AM, kept in "mapscales.bin" of the per-user folder. The map
// window reads that file when it is next created (an open map keeps its
// list), then the shipped one, then the built-in table.
//
// File layout (little-endian, 626 bytes):
//   offset size field
//        0   36 CoName   "Zorvane, Inc." blank-filled
//       36   16 Key1     "1"
//       52    2 numRecs  40 (int16)
//       54   20 Key2     "2"
//       74   64 block    byte k = k
//      138   72 Filename "mapscales.bin"
//      210  256 Memo     "Zorvane Mapscale file."
//      466   80 FM/TV list, 20 x int32, positions 1..20
//      546   80 AM list,    20 x int32

#include "app/map/modMapScale.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

namespace mapscaleoptions {

inline constexpr long kMinScale = 1;
inline constexpr long kMaxScale = 75'000'000;

QString UserScaleFile();
QByteArray EncodeScaleFile(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
// Written whole under a temporary name, then renamed: the old file stays when
// writing fails. Throws std::runtime_error naming the file.
void WriteScaleFile(const QString& path, const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
// A box's text as a denominator: thousands separators allowed, a fraction
// rounded half to even, then held to 1 .. 75,000,000; nothing when the text
// is not a number.
std::optional<long> BoxValue(const QString& text);
// The box text of a value ("1,000,000").
QString BoxText(long value);
// A scale file cut short: under 626 bytes, its head too short to read or
// carrying the scale file's title. (A whole file without the title is simply
// not a scale file.)
bool IsShortScaleFile(const QString& path);

}  // namespace mapscaleoptions

class frmMapScales : public QDialog {
    Q_OBJECT
public:
    explicit frmMapScales(QWidget* parent = nullptr);

    std::array<QLineEdit*, mapscale::kPositions> tbxFMScale{}, tbxAMScale{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDefaults = nullptr;

    void cmdOK_Click();
    void cmdDefaults_Click();

protected:
    void done(int r) override;

private:
    void Fill(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
};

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

#include "app/core/ValueRange.h"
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
// A scale's denominator N of 1:N, whole, to a continent on a sheet.
inline constexpr valuerange::Range kScaleRange{kMinScale, kMaxScale, false, true};

QString UserScaleFile();
QByteArray EncodeScaleFile(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
// Written whole under a temporary name, then renamed: the old file stays when
// writing fails. Throws std::runtime_error naming the file.
void WriteScaleFile(const QString& path, const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
// A box's text without the thousands separators the box itself shows
// ("1,000,000"); any other text, "3,5" among them, as it is, blanks trimmed.
QString Ungrouped(const QString& text);
// A box's text as a denominator: a whole number of kScaleRange, plain or
// grouped as the box shows it; nothing for any other text (a fraction, a
// number outside the range, a word, a blank box).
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
    // The box's value, or nullopt after the user was told what it takes and
    // the box was given the focus.
    std::optional<long> ReadBox(QLineEdit* box);
    void Fill(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am);
};

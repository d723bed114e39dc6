#pragma once
// QVXLatLon: the program's one latitude/longitude entry control.
//
// Six small boxes (degrees, minutes, seconds of the latitude row and of the
// longitude row) and two hemisphere buttons ("N"/"S", "E"/"W"). The host reads
// and writes signed decimal degrees, north and east positive; the hemisphere
// comes only from the buttons, the boxes hold magnitudes.
//
//   Resolution 0 DegMinSec: 30 07 24.4      1 DegMin: 30 07.4067      2 Deg: 30.12346
//
// A cleared control (Clear) reads -999 for both values: the program's
// "no position" marker. A half whose magnitude is 999 or more is never written
// into the boxes and always reads -999, whichever hemisphere its button shows.
//
// LatChange and LonChange come only from the user (typing in a box of that
// half, clicking its hemisphere button) and are raised after the new value is
// stored; the setters never raise them. Click and DblClick come from the
// control's own background (hosts step the resolution on a double-click).
//
// Converting a host that used the old two-box entry: the accessors
// LatDDeg/LonDDeg/setLatDDeg/setLonDDeg/Resolution/setResolution/Locked/
// setLocked and the signals keep their names; the text of a row is
// LatText()/LonText() ("N 31 00 00.0"); a position that should count as the
// user's entry (a map click, a test) goes through UserSetPosition.

#include "platform/tools/GeoPlace.h"
#include "platform/tools/Range.h"

#include <QVariantMap>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class QVXLatLon : public QWidget {
    Q_OBJECT
public:
    enum Resolution_Enum { DegMinSec = 0, DegMin = 1, Deg = 2 };
    static constexpr double NoPosition = -999.0;

    explicit QVXLatLon(QWidget* parent = nullptr);

    // --- values --------------------------------------------------------------
    double LatDDeg() const;
    double LonDDeg() const;
    // 0 and above shows "N"; a longitude shows "E" only above 0 (0 shows "W").
    void setLatDDeg(double lat_deg);
    void setLonDDeg(double lon_deg);
    // Sets both values and raises LatChange then LonChange, as when the user
    // enters the position.
    void UserSetPosition(double lat_deg, double lon_deg);
    // Empties the boxes; both values read -999; no event.
    void Clear();

    int Resolution() const { return resolution_; }
    // A value other than 0, 1, 2 is stored and changes neither layout nor texts.
    void setResolution(int resolution);

    // --- appearance and input ------------------------------------------------
    bool LatHidden() const { return latHidden_; }
    bool LonHidden() const { return lonHidden_; }
    void setLatHidden(bool hidden);
    void setLonHidden(bool hidden);
    // Enabled: the six boxes take typing (the buttons still flip).
    bool Enabled() const { return enabled_; }
    void setBoxesEnabled(bool enabled);
    // Locked: nothing of the control takes input; values set still show.
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    // Text colour of the six boxes as a Windows colour value (0x00BBGGRR);
    // a negative value changes no colour.
    int Forecolor() const { return forecolor_; }
    void setForecolor(int colour);
    void Refresh() { update(); }

    // The row as shown: hemisphere and the shown boxes, blank separated.
    QString LatText() const;
    QString LonText() const;

    // --- reading the typed position at the host's action ---------------------
    // Gives each box the caption its refusal names ("<owner> latitude
    // degrees") and the range of the resolution shown, and keeps them in step
    // when the resolution changes. `latMost` is the highest latitude the host
    // takes (a whole-degree box takes its whole part).
    void DeclareBoxes(const QString& owner, double latMost = 90.0);
    // Each shown box read through the one refusal of a typed number: false
    // when every shown box is empty (no position typed, the host may compute
    // it), true when each holds a number of its range, nullopt after the
    // refusal of the first that does not (the user was told, naming it).
    std::optional<bool> ReadBoxes();
    // --- the place with its datum --------------------------------------------
    // The datum the window's figures are in, told by the window and shown under the boxes
    // ("(NAD 83)", "(NAD 27)"): the user reads which datum to type, the window is handed places
    // in it. Before it is told the control shows none and its places are NAD 83, the map's.
    void setDatum(Datum datum);
    bool DatumTold() const { return datum_.has_value(); }
    Datum GetDatum() const { return datum_.value_or(Datum::NAD83); }
    // What the control shows of its datum: "(NAD 83)", "(NAD 27)"; empty before it is told.
    QString DatumShown() const;
    // The place shown, in the control's datum; empty while either half holds no position.
    std::optional<GeoPlace> Place() const;
    // Shows `place` in the control's datum (shifted through NADCON where it is in another).
    void setPlace(const GeoPlace& place);
    // The place typed, read whole at the window's action through ReadBoxes: a place in the
    // control's datum, no place typed (every shown box empty), or a refusal the user was told,
    // naming the box, with the focus in it.
    struct PlaceReading {
        enum class Kind { Place, Empty, Refused };
        Kind kind = Kind::Refused;
        GeoPlace place;
        QString refusedBox;   // the declared name of the box refused
    };
    PlaceReading ReadPlace();

    // What the last key or entry refused was told ("\"7\" is not taken: ... seconds takes ..."),
    // beside the box with a beep; empty before any.
    QString LastRefusal() const { return refusal_; }

    // --- stored form -----------------------------------------------------------
    // The seven entries "LatDDeg", "LonDDeg", "Resolution", "Locked" (true when
    // the control takes input), "Enabled", "LatHidden", "LonHidden". Reading
    // matches names without case, takes defaults for missing entries and
    // raises no event.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& bag);

    // --- numbered command interface (no command behind it) --------------------
    static QString IndexDef(int index);
    static QVariant GetParm(int index);
    static void PutParm(int, const QVariant&) {}
    static QVariant DoCommand(int) { return {}; }

    // --- text helpers (pure) ---------------------------------------------------
    // The three box texts of a magnitude at a resolution (empty where the
    // resolution shows no box).
    static std::array<QString, 3> BoxTexts(double magnitude_deg, bool latitude, int resolution);
    // The whole text as a number (textnumber::Read); 0 when it is not one as a whole.
    static double WholeNumber(const QString& text);
    // A place of one row written whole, as it is pasted from a list or a document ("40 48 12.5 N",
    // "N 40 48 12.5", "40°48'12.5\"N", "40 48.2083", "12.5N"): its hemisphere (+1 N or E, -1 S or W,
    // 0 none written) and its parts as written, degrees first; nullopt for a text that is not one
    // place of the row (a letter of the other row, a part out of its range, a fraction before the
    // last part) or is one bare number, which is the box's own.
    struct WrittenPlace {
        int sign = 0;
        QStringList parts;
    };
    static std::optional<WrittenPlace> ReadWrittenPlace(const QString& text, bool latitude);

    QSize sizeHint() const override;
    // The boxes sit at fixed places: a layout must not squeeze the control
    // below its design size, or the boxes are cut off.
    QSize minimumSizeHint() const override { return sizeHint(); }

    QLabel* lblDeg = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* lblSec = nullptr;
    QLabel* LblDeg2 = nullptr;
    QLabel* LblMin2 = nullptr;
    QLabel* LblSec2 = nullptr;
    QLabel* lblDatum = nullptr;
    QPushButton* btnLatDir = nullptr;
    QPushButton* btnLonDir = nullptr;
    QLineEdit* txtLatD = nullptr;
    QLineEdit* txtLatM = nullptr;
    QLineEdit* txtLatS = nullptr;
    QLineEdit* txtLonD = nullptr;
    QLineEdit* txtLonM = nullptr;
    QLineEdit* txtLonS = nullptr;

signals:
    void LatChange();
    void LonChange();
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Half {
        int sign = 1;
        double mag = 0;
        bool atLimit = false;
        double lastDeg = 0, lastMin = 0, lastSec = 0;
    };
    enum Box { LatD, LatM, LatS, LonD, LonM, LonS };

    void BoxChanged(Box box);
    void ShowPosition(int resolution);
    void ApplyLayout();
    void ApplyEnabled();
    void ApplyForecolor();
    void FocusIfAble(QLineEdit* box);
    QLineEdit* BoxOf(Box box) const;
    QString RowText(bool latitude) const;
    void SetGeometry(QWidget* w, int left, int top, int width, int height);
    void ApplyDeclarations();
    std::array<QLineEdit*, 6> ShownBoxes() const;
    QString BoxName(Box box) const;
    valuerange::Range BoxRange(Box box) const;
    void RefuseKey(QLineEdit* box, const QString& text);
    // Ends the refusal said beside `taken` (any box where null) once a good value is taken there.
    void ClearRefusal(const QLineEdit* taken);
    bool SpreadWrittenPlace(Box box, const QString& text);

    Half lat_, lon_;
    int resolution_ = DegMinSec;
    bool enabled_ = true;
    bool locked_ = false;
    bool latHidden_ = false, lonHidden_ = false;
    int forecolor_ = 0;
    bool inUpdate_ = false;
    bool laidOut_ = false;
    double pxPerTwip_ = 1.0 / 15.0;
    QString owner_;
    std::optional<Datum> datum_;
    double latMost_ = 90.0;
    QLineEdit* jumpedTo_ = nullptr;  // the box the focus went on to by itself, until the next key
    QString refusal_;
    const QLineEdit* refusedBox_ = nullptr;  // the box the refusal was said beside
    QLineEdit* keyBox_ = nullptr;  // the box a typed key is going into, until the event loop turns
    struct Entered {
        QLineEdit* box;
        Half half;   // its row's place as the box was entered
    };
    std::optional<Entered> entered_;
    std::array<int, 6> width_{2, 2, 5, 3, 2, 5};  // the digits that fill each box, 0 where none hands on
};

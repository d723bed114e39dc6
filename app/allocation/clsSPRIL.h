#pragma once
// clsSPRIL: one station of the station table's external spacing list, with its
// identification and its spacing figures (km). A plain value holder: every
// property has a read and a write. A write takes a value of any type and
// converts it to the stored type; a value that cannot be converted (a text
// that is no number, an empty value, a number out of range) throws
// std::invalid_argument and leaves the property as it was. Clear215 keeps
// whatever was written, unconverted ("N/A" or a distance text).

#include <QString>
#include <QVariant>

#include <cstdint>

class clsSPRIL {
public:
    std::int32_t FacID() const { return facId_; }
    void setFacID(const QVariant& v);
    std::int32_t AppID() const { return appId_; }
    void setAppID(const QVariant& v);
    QVariant Clear215() const { return clear215_; }
    void setClear215(const QVariant& v) { clear215_ = v; }
    float Clear207() const { return clear207_; }
    void setClear207(const QVariant& v);
    float Min215() const { return min215_; }
    void setMin215(const QVariant& v);
    float Min207() const { return min207_; }
    void setMin207(const QVariant& v);
    float Distance() const { return distance_; }
    void setDistance(const QVariant& v);
    QString ARN() const { return arn_; }
    void setARN(const QVariant& v);
    QString Prefix() const { return prefix_; }
    void setPrefix(const QVariant& v);
    QString Status() const { return status_; }
    void setStatus(const QVariant& v);
    QString Class() const { return class_; }
    void setClass(const QVariant& v);
    std::int16_t Chan() const { return chan_; }
    void setChan(const QVariant& v);
    QString State() const { return state_; }
    void setState(const QVariant& v);
    QString City() const { return city_; }
    void setCity(const QVariant& v);
    QString ID() const { return id_; }
    void setID(const QVariant& v);

    // The list's key: the text form of AppID.
    QString Key() const { return QString::number(appId_); }

    // The CSV head and one line of the saved list ("Save List...").
    static QString CsvHeader();
    QString CsvLine() const;

private:
    std::int32_t facId_ = 0;
    std::int32_t appId_ = 0;
    QVariant clear215_;
    float clear207_ = 0;
    float min215_ = 0;
    float min207_ = 0;
    float distance_ = 0;
    QString arn_, prefix_, status_, class_;
    std::int16_t chan_ = 0;
    QString state_, city_, id_;
};

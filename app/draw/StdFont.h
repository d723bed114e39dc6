#pragma once
// StdFont: the font object a map label owns (face, size, style, weight and
// character set), with the behaviour of the classic standard font object that
// the label files were written from:
//   - Weight is the one stored truth about boldness: Bold reads true when the
//     weight is above 550 (semi-bold and heavier), setting Bold makes the
//     weight 700 or 400, and setting Weight leaves Bold to follow it. Copying
//     Weight last therefore decides the final boldness.
//   - Size is in points, kept to four decimals (a currency value).

#include <QFont>
#include <QString>

#include <cstdint>

class StdFont {
public:
    StdFont();

    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    // Points, four decimals.
    double Size() const { return size_; }
    void SetSize(double points);
    bool Bold() const { return weight_ > 550; }
    void SetBold(bool bold) { weight_ = bold ? 700 : 400; }
    bool Italic() const { return italic_; }
    void SetItalic(bool on) { italic_ = on; }
    bool Underline() const { return underline_; }
    void SetUnderline(bool on) { underline_ = on; }
    bool Strikethrough() const { return strikethrough_; }
    void SetStrikethrough(bool on) { strikethrough_ = on; }
    // 400 normal, 700 bold (the Windows weight scale, 0..1000).
    std::int16_t Weight() const { return weight_; }
    void SetWeight(std::int16_t weight) { weight_ = weight; }
    std::int16_t Charset() const { return charset_; }
    void SetCharset(std::int16_t charset) { charset_ = charset; }

    // Copies the eight attributes in the order Bold, Charset, Italic, Name,
    // Size, Strikethrough, Underline, Weight (Weight last decides boldness).
    void CopyFrom(const StdFont& other);

    // The Qt font for drawing and for text boxes, and back.
    QFont ToQFont() const;
    void SetFromQFont(const QFont& font);

private:
    QString name_;
    double size_ = 8.25;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
    std::int16_t weight_ = 400;
    std::int16_t charset_ = 0;
};

#pragma once
// VariantValue: a small value that keeps whatever kind of value was assigned
// to it (nothing, text, 16-bit or 32-bit integer, single or double, Boolean),
// for the attribute properties of the geometry classes (a polygon's name,
// colours and line weight, a point's value) that the program assigns with
// different kinds of value and reads back as the kind it needs.
//
// Conversions follow the usual BASIC-style rules the data was written with:
// numbers to whole numbers round half to even; empty gives 0 or "". A text
// is a number only when the whole of it is one (textnumber::Read: "12", " 12 ",
// "+12", "1.5e3"); a text such as "12 px", "2OOO" or "1,5" holds no number, and
// is not taken for the number it begins with: Number() says so, and the
// conversions below give 0 for it, as for "abc".

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

class VariantValue {
public:
    using Storage = std::variant<std::monostate, std::string, std::int16_t, std::int32_t,
                                 float, double, bool>;

    VariantValue() = default;
    VariantValue(const char* v) : v_(std::string(v ? v : "")) {}
    VariantValue(std::string v) : v_(std::move(v)) {}
    VariantValue(std::int16_t v) : v_(v) {}
    VariantValue(std::int32_t v) : v_(v) {}
    VariantValue(float v) : v_(v) {}
    VariantValue(double v) : v_(v) {}
    VariantValue(bool v) : v_(v) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return !isEmpty() && !isText(); }
    const Storage& storage() const { return v_; }

    // Text form: integers in decimal, single/double in the shortest form that
    // reads back the same value, Booleans as "True"/"False", empty as "".
    std::string toText() const;
    // The number held: a number kind as it is, a Boolean as -1 or 0, empty as
    // 0, a text only when the whole of it is one number; nullopt for any other
    // text, so that the caller gives the value its own meaning of "none".
    std::optional<double> Number() const;
    // 32-bit whole number (half to even) of Number(), 0 for a text that holds
    // none; out-of-range values are clamped to the 32-bit range.
    std::int32_t toInt32() const;
    double toDouble() const { return Number().value_or(0.0); }
    float toSingle() const { return static_cast<float>(toDouble()); }
    bool toBool() const { return toDouble() != 0.0; }

    bool operator==(const VariantValue&) const = default;

private:
    Storage v_;
};

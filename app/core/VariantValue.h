#pragma once
// VariantValue: a small value that keeps whatever kind of value was assigned
// to it (nothing, text, 16-bit or 32-bit integer, single or double, Boolean),
// for the attribute properties of the geometry classes (a polygon's name,
// colours and line weight, a point's value) that the program assigns with
// different kinds of value and reads back as the kind it needs.
//
// Conversions follow the usual BASIC-style rules the data was written with:
// numbers to whole numbers round half to even; text to a number is read by
// Val (app/core/BasicVal.h: "12 px" gives 12, "abc" gives 0); empty gives 0
// or "".

#include <cstdint>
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
    // 32-bit whole number (half to even); text through its leading numeric
    // part; out-of-range values are clamped to the 32-bit range.
    std::int32_t toInt32() const;
    double toDouble() const;
    float toSingle() const { return static_cast<float>(toDouble()); }
    bool toBool() const { return toDouble() != 0.0; }

    bool operator==(const VariantValue&) const = default;

private:
    Storage v_;
};

#pragma once
// For one scope the process reads and writes numbers as a German desktop
// does before the program fixes its own numeric locale: the C library's
// numeric category (and, with LC_ALL, every other) set to "de_DE.UTF-8" and
// Qt's default QLocale German. A test that uses it asserts Active() first, so
// that where the locale is missing the test fails instead of passing with
// nothing switched; scripts/install-deps generates the locale.

#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

class DecimalCommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    explicit DecimalCommaLocale(int category = LC_NUMERIC) : category_(category)
    {
        const char* had = std::setlocale(category_, nullptr);
        saved_ = had ? had : "C";
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (std::setlocale(category_, kName)) {
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            active_ = std::strcmp(text, "1,5") == 0 && QLocale().toString(1.5) == QStringLiteral("1,5");
        }
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(category_, saved_.c_str());
        QLocale::setDefault(savedQt_);
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True when the C library now writes 1.5 as "1,5" and so does Qt.
    bool Active() const { return active_; }
    static std::string WhyNot()
    {
        // Appended in place: GCC's optimiser warns falsely (-Warray-bounds)
        // about the temporaries of a chain of operator+ on literals.
        std::string why = "the locale ";
        why += kName;
        why += " did not take effect (not installed here? scripts/install-deps generates it)";
        return why;
    }

private:
    int category_;
    std::string saved_;
    QLocale savedQt_;
    bool active_ = false;
};

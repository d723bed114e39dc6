/*
 * Checks two helpers for mailing list addresses with tables of literal input and expected output.
 * One divides a postal code into its base and extension, the other builds the street line from a
 * street and a box text. Each expectation prints its input on failure, so a failing row can be
 * found.
 */
#include "app/inhouse/modMailList.h"

#include <gtest/gtest.h>

TEST(modMailList, ZipSplitsOnlyNineCharacters)
{
    struct Case {
        const char* code;
        const char* zip;
        const char* ext;
    };
    // The leading blank is dropped, yet the ten characters left stay whole in zip; only the
    // nine-digit row gets an extension, with its hyphen added.
    const Case cases[] = {{"123456789", "12345", "-6789"}, {"12345", "12345", ""}, {" 12345-6789", "12345-6789", ""},
                          {"1234", "1234", ""}};
    for (const Case& c : cases) {
        const auto z = modMailList::SplitZip(QString::fromLatin1(c.code));
        EXPECT_EQ(z.zip, QString::fromLatin1(c.zip)) << c.code;
        EXPECT_EQ(z.ext, QString::fromLatin1(c.ext)) << c.code;
    }
}

TEST(modMailList, StreetLineFromTheBoxText)
{
    struct Case {
        const char* street;
        const char* box;
        const char* line;
    };
    const Case cases[] = {
        {"", "P.O. BOX 12", "PO BOX  12"},  // what follows the prefix is kept, its blank too
        {"", "box 7", "PO BOX  7"},
        {"", "P O BOX 3", "PO BOX  3"},
        {"", "P.O.BOX44", "PO BOX 44"},
        {"", "POBOX9", "PO BOX 9"},
        {"", "12 A", "PO BOX 12 A"},        // begins with a number: whole
        {"", "DRAWER 5", "PO BOX DRAWER 5"},
        {"1 MAIN ST", "P.O. BOX 12", "1 MAIN ST"},
        // Texts that are no one number follow as they are: nothing is read from them.
        {"", "12abc", "PO BOX 12ABC"},
        {"", "2OOO", "PO BOX 2OOO"},
        {"", "+95", "PO BOX +95"},
        {"", " \t95", "PO BOX  \t95"},
        {"", "1e-400", "PO BOX 1E-400"},
        {"", "1,5", "PO BOX 1,5"},
        {"", "", "PO BOX "},
        {"", "0BOX 4", "PO BOX 0BOX 4"},
        {"", "BOX0", "PO BOX 0"},
    };
    // A street that is present wins over the box; otherwise the result is upper-cased, so "12abc"
    // gives "PO BOX 12ABC".
    for (const Case& c : cases)
        EXPECT_EQ(modMailList::StreetLine(QString::fromLatin1(c.street), QString::fromLatin1(c.box)),
                  QString::fromLatin1(c.line))
            << c.box;
}

#pragma once
// BinHead_Type: the common 466-byte head that begins the program's own binary
// files (separation tables, label/line/polygon-group files, contour files,
// draw-order files, ...). Each file kind decides what goes into each field and
// what its reader checks; this file only fixes the byte layout.
//
// On-disk layout (little-endian, no padding, one byte per character):
//
//   offset  size  field
//   ------  ----  ---------------------------------------------------------
//        0    36  CoName    text
//       36    16  Key1      text
//       52     2  numRecs   signed 16-bit integer, little-endian
//       54    20  Key2      text
//       74    64  Block     raw bytes, meaning set by each file kind
//      138    72  Filename  text
//      210   256  Memo      text (the title line of the file kind)
//      466        end
//
// A text assigned to a field is left-aligned, padded on the right with blanks
// or cut to the field width. A field never assigned stays all zero bytes, which
// is what a freshly declared head record holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

// A fixed-width single-byte text field. Characters are stored as given (the
// files are 8-bit; no encoding conversion is done here).
template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t size = N;

    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }  // NOLINT: intended implicit
    FixedText& operator=(std::string_view text) { assign(text); return *this; }
    FixedText& operator=(const std::string& text) { assign(text); return *this; }
    FixedText& operator=(const char* text) { assign(text ? std::string_view(text) : std::string_view()); return *this; }

    // Pads with blanks or cuts to the width.
    void assign(std::string_view text)
    {
        const std::size_t n = text.size() < N ? text.size() : N;
        for (std::size_t i = 0; i < n; ++i)
            bytes_[i] = static_cast<std::uint8_t>(text[i]);
        for (std::size_t i = n; i < N; ++i)
            bytes_[i] = ' ';
    }

    // All N bytes as they stand (blanks and zero bytes included).
    std::string raw() const { return std::string(bytes_.begin(), bytes_.end()); }

    // The text with trailing blanks and zero bytes removed: the form readers
    // compare against.
    std::string trimmed() const
    {
        std::size_t end = N;
        while (end > 0 && (bytes_[end - 1] == ' ' || bytes_[end - 1] == 0))
            --end;
        return std::string(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(end));
    }

    std::array<std::uint8_t, N>& bytes() { return bytes_; }
    const std::array<std::uint8_t, N>& bytes() const { return bytes_; }

    bool operator==(const FixedText&) const = default;

private:
    std::array<std::uint8_t, N> bytes_{};  // never assigned: zero bytes
};

struct BinHead_Type {
    static constexpr std::size_t kSize = 466;

    FixedText<36> CoName;
    FixedText<16> Key1;
    std::int16_t numRecs = 0;
    FixedText<20> Key2;
    std::array<std::uint8_t, 64> Block{};
    FixedText<72> Filename;
    FixedText<256> Memo;

    bool operator==(const BinHead_Type&) const = default;
};

// Encodes the head into exactly BinHead_Type::kSize bytes.
std::array<std::uint8_t, BinHead_Type::kSize> WriteBinHead(const BinHead_Type& head);
// Decodes a head from the first BinHead_Type::kSize bytes of the buffer.
// Throws std::runtime_error when the buffer is shorter than that.
BinHead_Type ReadBinHead(std::span<const std::uint8_t> bytes);

// Stream forms of the same pair. Writing throws std::runtime_error when the
// stream fails; reading throws when fewer than 466 bytes are available.
void WriteBinHead(std::ostream& out, const BinHead_Type& head);
BinHead_Type ReadBinHead(std::istream& in);

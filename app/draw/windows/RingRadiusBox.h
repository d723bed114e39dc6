#pragma once
// The ring radius box of the marker windows, read through the one refusal.

#include <cstdint>
#include <optional>

class QLineEdit;

namespace ringradius {

// Gives the box its caption and range: the widest ring the map draws about a
// marker is 420 km.
void Declare(QLineEdit* box);

// The radius in the stored hundredths of a kilometre. A ring shown needs a
// radius in range (nullopt after the refusal, naming the box); a ring not
// shown keeps a radius only when one was typed in range, else 0.
std::optional<std::int32_t> Read(QLineEdit* box, bool ringShown);

}  // namespace ringradius

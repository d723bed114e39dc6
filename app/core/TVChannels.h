#pragma once
// The TV channels a station row can hold: the VHF and UHF channels 2 to 69 of
// the US table (47 CFR 73.603). A channel outside them in a database is a
// damaged or edited value, not a station to study.

inline constexpr int kFirstTVChannel = 2;
inline constexpr int kLastTVChannel = 69;

inline constexpr bool IsTVChannel(long long channel) { return channel >= kFirstTVChannel && channel <= kLastTVChannel; }

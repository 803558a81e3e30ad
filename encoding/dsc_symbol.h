// One DSC character as it travels through the encoder: a value 0 to 127 in a byte.
// A byte above 127 is no valid symbol and has no codeword.
#pragma once

#include <cstdint>

using DscSymbol = std::uint8_t;

inline constexpr DscSymbol MaxDscSymbol = 127;

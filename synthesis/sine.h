// The program's own double-precision sine, of IEEE double operations in a fixed order, so
// that every build gives the same samples: the platforms' sines differ in the last bit
// (MinGW-w64's takes the x87 fsin), and a truncated sample follows such a bit at times.
#pragma once

// sin(x) for every double x, within one unit in the last place (correctly rounded for most
// arguments); NaN for an infinity or a NaN. The same bits on every build whose double
// arithmetic is IEEE 754 binary64 in round-to-nearest without contraction.
double Sine(double x);

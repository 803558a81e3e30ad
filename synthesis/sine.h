// The program's own double-precision sine. The platforms' mathematics libraries differ in
// the last bit of their sines (MinGW-w64's takes the x87 fsin), and a truncated sample
// changes when its product lands on an integer boundary; one sine of our own, made of
// IEEE double operations in a fixed order, gives every build the same samples.
#pragma once

// sin(x) for every double x, within one unit in the last place (correctly rounded for most
// arguments); NaN for an infinity or a NaN. The same bits on every build whose double
// arithmetic is IEEE 754 binary64 in round-to-nearest without contraction.
double Sine(double x);

// The sine: the argument reduced by quarter turns (pieces of pi/2 after Cody and Waite below
// 2^20, the bits of 2/pi after Payne and Hanek above), then Taylor polynomials of sin or cos
// in fdlibm's forms, so that every constant here is a property of pi or of n! alone.
#include "synthesis/sine.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

// pi/2 in pieces: the first three hold at most 33 bits each, so q * piece is exact for
// q < 2^20; the fourth holds the next 53 bits.
constexpr double PiOver2Part1 = 0x1.921fb544p+0;
constexpr double PiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double PiOver2Part3 = 0x1.3198a2ep-69;
constexpr double PiOver2Part4 = 0x1.b839a252049c1p-104;
// pi/2 - Part1, rounded.
constexpr double PiOver2Tail1 = 0x1.0b4611a626331p-34;
// pi/2 as a sum of two doubles, for the long reduction.
constexpr double PiOver2High = 0x1.921fb54442d18p+0;
constexpr double PiOver2Low = 0x1.1a62633145c07p-54;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double PiOver4 = 0x1.921fb54442d18p-1;
// Below it the short reduction holds (q < 2^20).
constexpr double ShortReductionLimit = 0x1p20;
// Adding and subtracting it rounds a double below 2^51 to the nearest integer.
constexpr double RoundingShift = 0x1.8p52;
// Below it sin x rounds to x.
constexpr double TinyArgument = 0x1p-27;

// The bits of 2/pi after the binary point, 32 to a word: 1280 of them. The window that
// LongReduction reads for the largest double ends at the 1162nd.
constexpr std::uint32_t TwoOverPiBits[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab,
    0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e,
    0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b,
    0xbdf9283b, 0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7,
    0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1,
    0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

// (-1)^k / (2k+1)! and (-1)^k / (2k)!, rounded to double.
constexpr double S3 = -0x1.5555555555555p-3;
constexpr double S5 = 0x1.1111111111111p-7;
constexpr double S7 = -0x1.a01a01a01a01ap-13;
constexpr double S9 = 0x1.71de3a556c734p-19;
constexpr double S11 = -0x1.ae64567f544e4p-26;
constexpr double S13 = 0x1.6124613a86d09p-33;
constexpr double S15 = -0x1.ae7f3e733b81fp-41;
constexpr double S17 = 0x1.952c77030ad4ap-49;
constexpr double C4 = 0x1.5555555555555p-5;
constexpr double C6 = -0x1.6c16c16c16c17p-10;
constexpr double C8 = 0x1.a01a01a01a01ap-16;
constexpr double C10 = -0x1.27e4fb7789f5cp-22;
constexpr double C12 = 0x1.1eed8eff8d898p-29;
constexpr double C14 = -0x1.93974a8c07c9dp-37;
constexpr double C16 = 0x1.ae7f3e733b81fp-45;
constexpr double C18 = -0x1.6827863b97d97p-53;

// r = High + Low, |r| at most a little above pi/4, |Low| at most half an ulp of High.
struct Reduced {
  double High;
  double Low;
  int Quarter;  // the number of quarter turns taken off, modulo 4
};

// sin(x + y) for |x| <= pi/4 and y a correction far below x. The terms after x are each
// much smaller than x, so their rounding errors stay well below x's last place.
inline double SinKernel(double x, double y) {
  const double z = x * x;
  const double v = z * x;
  const double r = S5 + z * (S7 + z * (S9 + z * (S11 + z * (S13 + z * (S15 + z * S17)))));
  return x - ((z * (0.5 * y - v * r) - y) - v * S3);
}

// cos(x + y) for |x| <= pi/4. 1 - z/2 is split so that its rounding error is kept.
inline double CosKernel(double x, double y) {
  const double z = x * x;
  const double r =
      z * (C4 + z * (C6 + z * (C8 + z * (C10 + z * (C12 + z * (C14 + z * (C16 + z * C18)))))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// a + b as the rounded sum and its exact error (Knuth's two-sum).
inline void TwoSum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double bVirtual = sum - a;
  const double aVirtual = sum - bVirtual;
  error = (a - aVirtual) + (b - bVirtual);
}

// a * b as the rounded product and its exact error, without a fused multiply-add
// (Dekker's product on Veltkamp's split).
inline void TwoProduct(double a, double b, double& product, double& error) {
  constexpr double Split = 0x1p27 + 1.0;
  product = a * b;
  const double ac = Split * a, bc = Split * b;
  const double aHigh = ac - (ac - a), bHigh = bc - (bc - b);
  const double aLow = a - aHigh, bLow = b - bHigh;
  error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// 2^n as a double, for -1022 <= n <= 1023.
inline double PowerOfTwo(int n) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// 0 <= x < 2^20 and above pi/4: x - q * pi/2 with q the integer nearest x * 2/pi. First
// with pi/2 in two pieces, whose error (below q * 2^-86, the product's rounding included)
// is far below r's last place unless r is tiny; near a multiple of pi/2 again with four.
Reduced ShortReduction(double x) {
  const double q = (x * TwoOverPi + RoundingShift) - RoundingShift;
  const double t = x - q * PiOver2Part1;  // exact: the two are within a factor of two
  Reduced r;
  r.Quarter = static_cast<int>(static_cast<std::int64_t>(q) & 3);
  const double w = q * PiOver2Tail1;
  r.High = t - w;
  if ((r.High < 0.0 ? -r.High : r.High) >= q * 0x1p-23) {
    r.Low = (t - r.High) - w;
    return r;
  }
  double a, aError, b, bError;
  TwoSum(t, -(q * PiOver2Part2), a, aError);
  TwoSum(a, -(q * PiOver2Part3), b, bError);
  const double tail = (aError + bError) - q * PiOver2Part4;
  r.High = b + tail;
  r.Low = (b - r.High) + tail;
  return r;
}

// 32 bits of 2/pi from the bit worth 2^-position on; positions below 1 are the zero bits of
// its integer part.
std::uint32_t TwoOverPiWord(int position) {
  const auto word = [](int index) -> std::uint64_t {
    return index >= 0 && index < static_cast<int>(std::size(TwoOverPiBits)) ? TwoOverPiBits[index]
                                                                            : 0;
  };
  const int start = position - 1;  // counted from the first bit after the binary point
  const int index = start >= 0 ? start / 32 : -((31 - start) / 32);
  const int offset = start - 32 * index;
  const std::uint64_t pair = (word(index) << 32) | word(index + 1);
  return static_cast<std::uint32_t>(pair >> (32 - offset));
}

// x >= 2^20, finite: x * 2/pi modulo 4 in 192-bit fixed point, from x's 53-bit integer
// significand m (x = m * 2^e) times the 192 bits of 2/pi that reach below the binary
// point; the bits above are whole turns, the bits below far beneath the last place.
Reduced LongReduction(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // The window starts at the bit worth 2^-(e - 1): m * 2^e * 2^-(e - 1) = 2m, the first
  // product that can leave the two bits of the quarter turn.
  std::uint32_t window[6];  // most significant first
  for (int i = 0; i < 6; ++i) window[i] = TwoOverPiWord(e - 1 + 32 * i);

  // m * window, the low 192 bits, least significant word first.
  const std::uint64_t mWords[2] = {m & 0xffffffffu, m >> 32};
  std::uint32_t product[6] = {};
  for (int j = 0; j < 2; ++j) {
    std::uint64_t carry = 0;
    for (int i = 0; i + j < 6; ++i) {
      const std::uint64_t sum =
          std::uint64_t{window[5 - i]} * mWords[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
  }
  // The top two bits are the quarter turn, the 190 below the fraction of one; a fraction
  // of a half or more counts from the next quarter, negative.
  int quarter = static_cast<int>(product[5] >> 30);
  std::uint32_t fraction[6];  // most significant first
  for (int i = 0; i < 6; ++i) fraction[i] = product[5 - i];
  fraction[0] &= 0x3fffffffu;
  const bool negative = (fraction[0] & 0x20000000u) != 0;
  if (negative) {
    // 2^190 - fraction: every bit inverted, plus one.
    std::uint64_t carry = 1;
    for (int i = 5; i >= 0; --i) {
      const int width = i == 0 ? 30 : 32;
      const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
      const std::uint64_t value = (~std::uint64_t{fraction[i]} & mask) + carry;
      fraction[i] = static_cast<std::uint32_t>(value & mask);
      carry = value >> width;
    }
    quarter = (quarter + 1) & 3;
  }
  // The fraction as a double-double, from its first non-zero word on: 53 bits exactly,
  // then the next 43, both counted in units of the last of the three words read.
  int first = 0;
  while (first < 5 && fraction[first] == 0) ++first;
  const std::uint32_t w0 = fraction[first];
  const std::uint32_t w1 = first + 1 < 6 ? fraction[first + 1] : 0;
  const std::uint32_t w2 = first + 2 < 6 ? fraction[first + 2] : 0;
  const std::uint64_t top = (std::uint64_t{w0} << 32) | w1;
  const double high = static_cast<double>(top >> 11) * 0x1p43;
  const double low = static_cast<double>(((top & 0x7ffu) << 32) | w2);
  // That unit is 2^(32 * (5 - first) - 64) in the product, whose unit is 2^-190 quarter turns.
  const double scale = PowerOfTwo(32 * (5 - first) - 64 - 190);
  const double fHigh = (high + low) * scale;
  const double fLow = ((high - (high + low)) + low) * scale;
  // r = f * pi/2.
  double p, pError;
  TwoProduct(fHigh, PiOver2High, p, pError);
  const double tail = pError + (fHigh * PiOver2Low + fLow * PiOver2High);
  Reduced r;
  r.High = p + tail;
  r.Low = (p - r.High) + tail;
  if (negative) {
    r.High = -r.High;
    r.Low = -r.Low;
  }
  r.Quarter = quarter;
  return r;
}

}  // namespace

double Sine(double x) {
  const double ax = x < 0.0 ? -x : x;
  if (ax <= PiOver4) return ax < TinyArgument ? x : SinKernel(x, 0.0);
  if (!(ax <= std::numeric_limits<double>::max())) return x - x;  // an infinity or a NaN
  const Reduced r = ax < ShortReductionLimit ? ShortReduction(ax) : LongReduction(ax);
  double s = 0.0;
  switch (r.Quarter) {
    case 0: s = SinKernel(r.High, r.Low); break;
    case 1: s = CosKernel(r.High, r.Low); break;
    case 2: s = -SinKernel(r.High, r.Low); break;
    default: s = -CosKernel(r.High, r.Low); break;
  }
  return x < 0.0 ? -s : s;
}

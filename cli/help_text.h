// Help texts that name one of the program's values (the sample rate, a tone), joined at
// compile time: an option row keeps its plain `const char*`, and its text follows the value.
#pragma once

#include <cstddef>

template <std::size_t N>
struct HelpText {
  char Chars[N + 1]{};  // N characters and the terminating zero

  constexpr HelpText() = default;
  constexpr HelpText(const char (&text)[N + 1]) {  // NOLINT: converts a literal on purpose
    for (std::size_t i = 0; i < N; ++i) Chars[i] = text[i];
  }
};
template <std::size_t N>
HelpText(const char (&)[N]) -> HelpText<N - 1>;

template <std::size_t A, std::size_t B>
constexpr HelpText<A + B> operator+(const HelpText<A>& a, const HelpText<B>& b) {
  HelpText<A + B> joined;
  for (std::size_t i = 0; i < A; ++i) joined.Chars[i] = a.Chars[i];
  for (std::size_t i = 0; i < B; ++i) joined.Chars[A + i] = b.Chars[i];
  return joined;
}

constexpr std::size_t DecimalDigits(long long value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// `Value` (0 or above) in decimal, as std::to_string writes it.
template <long long Value>
constexpr auto DecimalHelpText() {
  static_assert(Value >= 0);
  HelpText<DecimalDigits(Value)> text;
  long long rest = Value;
  for (std::size_t i = DecimalDigits(Value); i-- > 0; rest /= 10) {
    text.Chars[i] = static_cast<char>('0' + rest % 10);
  }
  return text;
}

// A frequency of whole hertz, in decimal.
template <double Hz>
constexpr auto HertzHelpText() {
  static_assert(Hz >= 0.0 && static_cast<long long>(Hz) == Hz, "whole hertz");
  return DecimalHelpText<static_cast<long long>(Hz)>();
}

// The one place where text from outside is made fit for a message line or a listing:
// user input cut to its two ends, then every byte a terminal would act on written out.
#include "cli/argument_echo.h"

namespace {

void AppendEscaped(std::string_view text, std::string& out) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte > 0x7E) {
      out += "\\x";
      out += Hex[byte >> 4];
      out += Hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

// The length of the well-formed UTF-8 character of two or more bytes at `text`'s start
// that is no control character; 0 when there is none.
std::size_t PrintableUtf8Length(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string EchoArgument(std::string_view text) {
  std::string out;
  if (text.size() <= MaxEchoedArgumentBytes) {
    AppendEscaped(text, out);
    return out;
  }
  constexpr std::size_t half = MaxEchoedArgumentBytes / 2;
  AppendEscaped(text.substr(0, half), out);
  out += "...";
  AppendEscaped(text.substr(text.size() - half), out);
  return out;
}

std::string EscapeTerminalText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length =
        static_cast<unsigned char>(text[0]) > 0x7F ? PrintableUtf8Length(text) : 0;
    if (length > 0) {
      out += text.substr(0, length);
      text.remove_prefix(length);
    } else {
      AppendEscaped(text.substr(0, 1), out);
      text.remove_prefix(1);
    }
  }
  return out;
}

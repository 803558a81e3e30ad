// The one place where user input is made fit for a message line: cut to its two ends,
// then every byte a terminal would act on written out.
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

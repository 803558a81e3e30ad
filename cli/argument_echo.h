// How kovra-dsc-cli repeats what the user typed in its one-line messages: shortened and
// with every byte that a terminal would act on spelled out, so a message stays one short
// line whatever the argument held.
#pragma once

#include <string>
#include <string_view>

// The longest argument echoed whole; a longer one keeps its first and last halves of this
// around "...", so the name of a file at the end of a long path still shows.
inline constexpr std::size_t MaxEchoedArgumentBytes = 40;

// `text` as a message shows it: at most MaxEchoedArgumentBytes of its bytes, a backslash
// as \\, and control characters and bytes above 126 as \xNN (two upper-case hex digits).
// The result holds only printable ASCII.
std::string EchoArgument(std::string_view text);

// `text` whole, for text the program shows but did not write (what a sound server says of
// its devices, the environment's settings): a backslash as \\, and control characters
// (C0, DEL, and C1 as UTF-8 encodes them) and bytes of no well-formed UTF-8 character as
// \xNN, as EchoArgument writes them; the characters of other languages stay as they are.
std::string EscapeTerminalText(std::string_view text);

// The four records of a received call. The words for the symbol values they show come from
// the symbol vocabulary, read by the text line and the JSON alike.
#include "app/call_records.h"

#include <cstdio>

#include "encoding/message_details.h"

namespace {

// The second symbol has two vocabularies, and the first telecommand chooses between them: after
// TelecommandUnableToComply it is a reason, otherwise a telecommand of its own.
const char* SecondTelecommandWord(const DecodedCall& c) {
  const bool reason = c.FirstTelecommand == TelecommandUnableToComply;
  return SymbolWord(reason ? InReason : InSecondTelecommand, c.SecondTelecommand);
}

// Gives nullptr for a symbol the table does not have; Lowered and JsonText both accept that.
const char* NatureWord(DscSymbol nature) {
  for (const NatureOfDistressEntry& e : NatureOfDistress) {
    if (e.Symbol == nature) return e.Caption;
  }
  return nullptr;
}

// A caption inside a sentence: "Undesignated distress" lowered, "EPIRB emission" kept.
std::string Lowered(const char* text) {
  std::string s = text != nullptr ? text : "";
  // The second letter decides: a capital followed by a small letter is an ordinary word, two
  // capitals are an abbreviation and stay. A null text becomes an empty string, which the caller's
  // add then leaves out.
  if (s.size() > 1 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'a' && s[1] <= 'z') {
    s[0] = static_cast<char>(s[0] - 'A' + 'a');
  }
  return s;
}

// The branches of the dialog trees whose leaves do not name the call on their own
// ("Individual RT", "Request"): a text line puts the branch's name before the leaf.
struct BranchTitle {
  const char* GroupCaption;
  const char* Title;
};
// The first texts must equal the catalogue's group captions character for character, or Title
// falls back to the bare caption.
constexpr BranchTitle BranchTitles[] = {
    {"A1-4.3 RELAY", "Distress relay"},
    {"A1-4.4 RELAY ACK", "Distress relay acknowledgement"},
    {"A1-4.10.1 CALL", "Auto VHF"},
    {"A1-4.10.1 END OF CALL", "Auto VHF"},
};

std::string Title(const CallCatalogueRow& row) {
  for (const BranchTitle& b : BranchTitles) {
    // Comparing through string_view compares the characters; comparing the two pointers would
    // depend on where each literal is stored.
    if (std::string_view(b.GroupCaption) == row.GroupCaption) {
      return std::string(b.Title) + ": " + row.Caption;
    }
  }
  return row.Caption;
}

// True when one of the row's parts carries `field`. CallLine asks this for the mode and the
// reason, which differ from call to call and so are not in the caption. A call without a row has
// no parts and gives false.
bool Fixes(const CallCatalogueRow* row, CallField field) {
  if (row == nullptr) return false;
  for (const CallPart& part : row->Parts) {
    if (part.Field == field) return true;
  }
  return false;
}

// A format with a single number simply ignores `b`, as printf does with surplus arguments. The
// result is cut at 31 characters.
std::string Printed(const char* format, int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The quadrants are 0 north-east, 1 north-west, 2 south-east and 3 south-west.
bool South(const DecodedPosition& p) { return p.Quadrant >= 2; }
bool West(const DecodedPosition& p) { return p.Quadrant == 1 || p.Quadrant == 3; }

// The ten digits of a known position as they are sent: quadrant, latitude 2 + 2, longitude
// 3 + 2.
std::string PositionDigits(const DecodedPosition& p) {
  // The fixed widths matter, since PositionText and Doubt::Digits find each digit by its place:
  // quadrant 2 with 34 00 and 018 00 gives 2340001800.
  return std::to_string(p.Quadrant) + Printed("%02d%02d", p.LatitudeDegrees, p.LatitudeMinutes) +
         Printed("%03d%02d", p.LongitudeDegrees, p.LongitudeMinutes);
}

// "34°00'S 018°00'E" from the ten digits of a position; a '?' stays one, a quadrant '?'
// leaves both hemispheres so.
std::string PositionText(const std::string& d) {
  const char q = d[0];
  // The '?' is tested first because its character code is above that of '2' and would otherwise
  // read as south.
  const char* ns = q == '?' ? "?" : q >= '2' ? "S" : "N";
  const char* ew = q == '?' ? "?" : q == '1' || q == '3' ? "W" : "E";
  return d.substr(1, 2) + "\u00b0" + d.substr(3, 2) + "'" + ns + " " + d.substr(5, 3) +
         "\u00b0" + d.substr(8, 2) + "'" + ew;
}

// "12:34" from "1234", "00:05:30" from "000530".
std::string Colons(const std::string& digits) {
  std::string text;
  // Takes the digits in pairs, so the text must have an even number of them; a '?' put in by
  // Doubt::Digits passes through like a digit.
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i > 0) text += ':';
    text += digits.substr(i, 2);
  }
  return text;
}

std::string TimeDigits(const DecodedTime& t) { return Printed("%02d%02d", t.Hour, t.Minute); }
std::string TimeText(const DecodedTime& t) { return Colons(TimeDigits(t)); }

std::string DurationDigits(const DecodedDuration& d) {
  return Printed("%02d%02d", d.Hours, d.Minutes) + Printed("%02d", d.Seconds, 0);
}
std::string DurationText(const DecodedDuration& d) { return Colons(DurationDigits(d)); }

// What a record shows of the symbols in doubt: every digit, word or value that comes from a
// doubtful symbol as '?'. Only a damaged frame has any.
struct Doubt {
  // Only symbols 0 to 31 have a bit; Of answers false for any other index, negative ones included.
  std::uint32_t Symbols;  // bit i: symbol i

  bool Of(int i) const { return i >= 0 && i < 32 && ((Symbols >> i) & 1u) != 0; }
  bool Of(SymbolSpan span) const {
    for (int i = span.At; i < span.At + span.Width; ++i) {
      if (Of(i)) return true;
    }
    return false;
  }
  // `digits`, which the symbols from `at` on carry two a symbol, those of a doubtful one '?'.
  std::string Digits(std::string digits, int at) const {
    for (std::size_t j = 0; j < digits.size(); ++j) {
      if (Of(at + static_cast<int>(j / 2))) digits[j] = '?';
    }
    return digits;
  }
};

// The mask counts for a damaged frame only. For a call or an undecodable frame it is replaced by
// 0, so the same formatting code shows their digits unmarked.
Doubt DoubtOf(const DecodedCall& c) {
  return Doubt{c.Kind == RecordKind::Damaged ? c.DoubtfulSymbols : 0u};
}

// A channel text ("06", "1078") of the element at `at`: VhfChannel, then M H, then T U. When
// the VhfChannel or the M H is in doubt the two-digit form is no longer sure either.
std::string ChannelShown(const char* channel, int at, const Doubt& d) {
  const std::string c = channel;
  // A two-digit channel is widened to the four digits its symbols carry, so that each digit meets
  // the right symbol; they begin at + 1, after VhfChannel.
  std::string digits = d.Digits(c.size() == 2 ? "00" + c : c, at + 1);
  if (d.Of(at)) digits.assign(digits.size(), '?');
  return c.size() == 2 && digits.compare(0, 2, "00") == 0 ? digits.substr(2) : digits;
}

// A telephone number of the field at `span`, the odd/even indicator first. With the
// indicator in doubt, so is whether an odd number's leading 0 is a digit of it.
std::string NumberShown(const char* number, SymbolSpan span, const Doubt& d) {
  const std::string n = number;
  const bool odd = n.size() % 2 != 0;
  // An odd number is sent with a 0 in front to fill its first symbol, so 12345 is matched to the
  // symbols as 012345. The digits begin one symbol after the indicator.
  std::string digits = d.Digits(odd ? "0" + n : n, span.At + 1);
  // With the indicator in doubt the filling place stays and is shown as '?': 12345 becomes ?12345.
  // The first place of an even number is marked too. The number must not be empty, which CallLine
  // checks before calling.
  if (d.Of(span.At)) {
    digits[0] = '?';
    return digits;
  }
  return odd ? digits.substr(1) : digits;
}

// The ten digits of an identity as NMEA and the symbols carry it: the nine and a 0.
std::string TenDigits(const char* identity) {
  // An empty identity stays empty instead of becoming a lone 0, so CallNmea leaves its field
  // blank.
  return identity[0] != '\0' ? std::string(identity) + "0" : "";
}

// The six digits of a channel element as sent: VhfChannel, then M H, then T U.
std::string ChannelDigits(const char* channel) {
  const std::string c = channel;
  if (c.empty()) return "";
  // A two-digit channel gets 00 in front: 06 gives the digits of VhfChannel and then 0006.
  return std::to_string(VhfChannel) + (c.size() == 2 ? "00" + c : c);
}

// Keeps the last two digits, with a leading zero where needed: 112 becomes 12 and 100 becomes 00.
std::string TwoDigits(DscSymbol symbol) { return Printed("%02d", symbol % 100, 0); }

}  // namespace

std::string SymbolLine(const DscSymbol* symbols, int count, std::uint32_t doubtful) {
  const Doubt d{doubtful};
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += d.Of(i) ? "?" : std::to_string(symbols[i]);
  }
  return line + "\n";
}

namespace {

// The line of a call, or of a damaged frame's likeliest reading, without its newline.
std::string CallLine(const DecodedCall& c, const Doubt& d) {
  const CallCatalogueRow* row = FindCall(c.Type);
  CallLayout l;
  LayOutCall(c.Type, c.Count, l);
  // A type without a catalogue row has no caption, so the line opens with the format number
  // instead.
  std::string text = row != nullptr ? Title(*row)
                                    : "Call of format " + std::to_string(c.Format) + ", no layout";
  if (c.SelfId[0] != '\0') text += " from " + d.Digits(c.SelfId, l.SelfId.At);
  // One addressee at most is written: the group, else the address, else the area. All ships is
  // named only when none of these applies and the type is known.
  if (c.AddressField == CallField::GroupId) {
    text += " to group " + d.Digits(c.Address, l.Address.At);
  } else if (c.Address[0] != '\0') {
    text += " to " + d.Digits(c.Address, l.Address.At);
  } else if (c.Area[0] != '\0') {
    text += " to the area " + d.Digits(c.Area, l.Area.At);
  } else if (row != nullptr && c.Format == FormatAllShips) {
    text += " to all ships";
  }
  // Empty parts are dropped here, so a value without a word in the vocabulary leaves no stray
  // comma.
  const auto add = [&](const std::string& part) {
    if (!part.empty()) text += ", " + part;
  };
  // A std::string may not be built from nullptr, which is how the vocabulary may answer.
  const auto word = [](const char* w) { return std::string(w != nullptr ? w : ""); };
  // A value from a doubtful symbol: what it is and '?'.
  if (d.Of(l.Category)) {
    add("category ?");
  } else if (const char* category = SymbolWord(InCategory, c.Category)) {
    add(category);
  }
  // A self-cancel acknowledgement gets no ship-in-distress part, even when DistressId is filled.
  if (c.DistressId[0] != '\0' && c.Type != CallType::AckSelfCancel) {
    add("ship in distress " + d.Digits(c.DistressId, l.DistressId.At));
  }
  if (c.Nature != 0) add(d.Of(l.Nature) ? "nature ?" : Lowered(NatureWord(c.Nature)));
  // The caption names the telecommands a call fixes; those chosen are added.
  if (Fixes(row, CallField::Mode)) {
    add(d.Of(l.FirstTelecommand) ? "mode ?"
                                  : word(SymbolWord(InFirstTelecommand, c.FirstTelecommand)));
  }
  if (Fixes(row, CallField::Reason)) {
    add(d.Of(l.SecondTelecommand) ? "reason ?" : word(SecondTelecommandWord(c)));
  }
  const auto addChannel = [&](const char* name, const char* channel, SymbolSpan span) {
    if (channel[0] != '\0') {
      // A channel that was read is shown with its doubtful digits marked. One that could not be
      // read is mentioned only when a symbol of its field is in doubt; otherwise the call just has
      // none.
      add(std::string(name) + " " + ChannelShown(channel, span.At, d));
    } else if (d.Of(span)) {
      add(std::string(name) + " ?");
    }
  };
  addChannel("channel", c.Channel, l.Channel);
  addChannel("second channel", c.TxChannel, l.TxChannel);
  if (c.Position.Present) {
    const std::string digits = d.Digits(PositionDigits(c.Position), l.Position.At);
    // The order matters: a known position is shown digit by digit, and doubt is asked before
    // declined or unknown, since those would be read from the same doubtful symbols.
    add(c.Position.Known      ? "position " + PositionText(digits)
        : d.Of(l.Position)    ? "position ?"
        : c.Position.Declined ? "position declined"
                              : "position unknown");
  }
  if (c.Time.Present) {
    add(c.Time.Known   ? Colons(d.Digits(TimeDigits(c.Time), l.Time.At)) + " UTC"
        : d.Of(l.Time) ? "time ?"
                       : "time unknown");
  }
  if (c.Number[0] != '\0') add("number " + NumberShown(c.Number, l.Number, d));
  if (c.Duration.Present) {
    add("duration " + Colons(d.Digits(DurationDigits(c.Duration), l.Duration.At)));
  }
  // The end of sequence is the fourth symbol from the end: index 16 of 20. With fewer than 4
  // symbols the index is negative, which Of answers with false.
  if (d.Of(c.Count - 4)) {
    add("end of sequence ?");
  } else if (c.Eos != EosOtherCall) {
    add(word(SymbolWord(InEos, c.Eos)));
  }
  return text;
}

// A frame that fits no call type: "format 120, fits no call type, symbols 120 120 0 36 ...".
std::string FrameLine(const DecodedCall& c, const Doubt& d) {
  const std::string symbols = SymbolLine(c.Symbols, c.Count, d.Symbols);
  // SymbolLine ends in a newline; it is cut off because both callers in CallText continue the line
  // themselves.
  return "format " + (d.Of(0) ? std::string("?") : std::to_string(c.Format)) +
         ", fits no call type, symbols " + symbols.substr(0, symbols.size() - 1);
}

}  // namespace

std::string CallText(const DecodedCall& c) {
  const Doubt d = DoubtOf(c);
  switch (c.Kind) {
    case RecordKind::Call:
      break;
    case RecordKind::Damaged: {
      int doubtful = 0;
      // Of gives a bool, which adds 1 for each doubtful symbol among the first Count; bits of the
      // mask beyond Count are not counted.
      for (int i = 0; i < c.Count; ++i) doubtful += d.Of(i);
      // A damaged frame is written as a call when a likely type was found and as bare symbols when
      // not, but the opening words keep it apart from a real call either way.
      return "Damaged frame (not a call): " +
             (c.Type != CallType::None ? CallLine(c, d) : FrameLine(c, d)) + "; " +
             std::to_string(doubtful) + " of " + std::to_string(c.Count) + " symbols in doubt\n";
    }
    case RecordKind::Undecodable:
      return "Undecodable frame (not a call): " + FrameLine(c, d) + "\n";
  }
  return CallLine(c, d) + "\n";
}

std::string JsonEscaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    // Where char is signed, bytes of 0x80 and up are negative and would pass the test for control
    // characters below. As unsigned they are copied unchanged, which keeps UTF-8 text whole.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

std::string JsonString(std::string_view text) { return '"' + JsonEscaped(text) + '"'; }
// JsonText gives null for a missing pointer, JsonField for an empty text. JsonField reads the
// first character, so it must not be given nullptr.
std::string JsonText(const char* text) { return text != nullptr ? JsonString(text) : "null"; }
std::string JsonField(const char* text) {
  return text[0] != '\0' ? JsonString(text) : "null";
}
// A symbol of 0 stands for an absent value in the record and is written as null.
std::string JsonSymbol(DscSymbol symbol) { return symbol != 0 ? std::to_string(symbol) : "null"; }

std::string JsonNumber(const char* format, double value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Fields that are no address give nullptr, which JsonText writes as null.
const char* AddressKind(CallField field) {
  switch (field) {
    case CallField::CalledId:
      return "called station";
    case CallField::GroupId:
      return "group";
    case CallField::CoastId:
      return "coast station";
    case CallField::Mmsi:
      return "relayed to";
    default:
      return nullptr;
  }
}

std::string JsonPosition(const DecodedPosition& p) {
  if (!p.Present) return "null";
  // Three states are kept apart: no position in the call gives null, a declined one carries the
  // extra member, and an unknown one only known false.
  if (!p.Known) return p.Declined ? "{\"known\":false,\"declined\":true}" : "{\"known\":false}";
  // Minutes become sixtieths of a degree, and south and west are negative: quadrant 3 with 34 30
  // and 018 15 gives -34.5000 and -18.2500.
  const double lat = (p.LatitudeDegrees + p.LatitudeMinutes / 60.0) * (South(p) ? -1.0 : 1.0);
  const double lon = (p.LongitudeDegrees + p.LongitudeMinutes / 60.0) * (West(p) ? -1.0 : 1.0);
  return "{\"known\":true,\"latitude\":" + JsonNumber("%.4f", lat) +
         ",\"longitude\":" + JsonNumber("%.4f", lon) +
         ",\"text\":" + JsonString(PositionText(PositionDigits(p))) + "}";
}

}  // namespace

// The values are written as they were read, without question marks, even for a damaged frame. Its
// doubt is told by the damaged member and the list of doubtful symbols, so a reader has to look at
// both.
std::string CallJson(const DecodedCall& c, const CallPlace& place) {
  const CallCatalogueRow* row = FindCall(c.Type);
  std::string telecommands;
  std::string texts;
  const DscSymbol commands[2] = {c.FirstTelecommand, c.SecondTelecommand};
  const char* words[2] = {SymbolWord(InFirstTelecommand, c.FirstTelecommand),
                          SecondTelecommandWord(c)};
  for (int i = 0; i < 2; ++i) {
    // An absent telecommand is left out of both arrays, and one without a word still adds a null
    // to the texts, so the two arrays keep the same length and order.
    if (commands[i] == 0) continue;
    if (!telecommands.empty()) {
      telecommands += ',';
      texts += ',';
    }
    telecommands += std::to_string(commands[i]);
    texts += JsonText(words[i]);
  }
  std::string symbols;
  for (int i = 0; i < c.Count; ++i) {
    if (i > 0) symbols += ',';
    symbols += std::to_string(c.Symbols[i]);
  }
  const Doubt d = DoubtOf(c);
  std::string doubtful;
  // These are positions counted from 0 in the symbols array, not symbol values. The list is empty
  // unless the frame is damaged.
  for (int i = 0; i < c.Count; ++i) {
    if (!d.Of(i)) continue;
    if (!doubtful.empty()) doubtful += ',';
    doubtful += std::to_string(i);
  }

  std::string j = "{";
  j += "\"type\":" + JsonText(row ? row->Enumerator : nullptr);
  j += ",\"caption\":" + JsonText(row ? row->Caption : nullptr);
  j += ",\"group\":" + JsonText(row ? CallGroups[static_cast<int>(row->Group)].Name : nullptr);
  j += ",\"format\":" + JsonSymbol(c.Format);
  j += ",\"format_text\":" + JsonText(SymbolWord(InFormat, c.Format));
  j += ",\"category\":" + JsonSymbol(c.Category);
  j += ",\"category_text\":" + JsonText(SymbolWord(InCategory, c.Category));
  j += ",\"self_id\":" + JsonField(c.SelfId);
  j += ",\"address\":" + JsonField(c.Address);
  j += ",\"address_kind\":" + JsonText(AddressKind(c.AddressField));
  j += ",\"area\":" + JsonField(c.Area);
  j += ",\"distress_id\":" + JsonField(c.DistressId);
  j += ",\"nature\":" + JsonSymbol(c.Nature);
  j += ",\"nature_text\":" + JsonText(c.Nature != 0 ? NatureWord(c.Nature) : nullptr);
  j += ",\"telecommands\":[" + telecommands + "]";
  j += ",\"telecommand_texts\":[" + texts + "]";
  j += ",\"channel\":" + JsonField(c.Channel);
  j += ",\"tx_channel\":" + JsonField(c.TxChannel);
  j += ",\"position\":" + JsonPosition(c.Position);
  j += ",\"time\":" + std::string(!c.Time.Present ? "null"
                                  : c.Time.Known  ? JsonString(TimeText(c.Time))
                                                  : "\"unknown\"");
  j += ",\"number\":" + JsonField(c.Number);
  j += ",\"duration\":" + (c.Duration.Present ? JsonString(DurationText(c.Duration)) : "null");
  j += ",\"eos\":" + JsonSymbol(c.Eos);
  j += ",\"eos_text\":" + JsonText(SymbolWord(InEos, c.Eos));
  j += ",\"symbols\":[" + symbols + "]";
  j += ",\"offset_s\":" + JsonNumber("%.4f", place.OffsetS);
  j += ",\"sample\":" + std::to_string(place.Sample);
  j += ",\"level_dbfs\":" + JsonNumber("%.1f", c.LevelDbfs);
  j += ",\"snr_db\":" + JsonNumber("%.1f", c.SnrDb);
  j += ",\"rx_copies\":" + std::to_string(c.RxCopiesUsed);
  j += ",\"ecc_repairs\":" + std::to_string(c.EccRepairs);
  j += ",\"damaged\":" + std::string(c.Kind == RecordKind::Damaged ? "true" : "false");
  j += ",\"undecodable\":" + std::string(c.Kind == RecordKind::Undecodable ? "true" : "false");
  j += ",\"doubtful_symbols\":[" + doubtful + "]";
  return j + "}\n";
}

std::string NmeaChecksum(std::string_view body) {
  unsigned sum = 0;
  // The sum is the exclusive or of all the bytes given. CallNmea passes what stands between the $
  // and the *, without either of them.
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char text[3];
  std::snprintf(text, sizeof text, "%02X", sum & 0xffu);
  return text;
}

// A distress alert puts its nature and communication type where the other calls put their
// telecommands; acknowledgements and relays of a distress carry the ship in distress and its
// nature in fields of their own.
std::string CallNmea(const DecodedCall& c) {
  // Damaged and undecodable frames give an empty string, so no sentence is made from symbols that
  // may be wrong.
  if (c.Kind != RecordKind::Call) return "";
  const bool alert = c.Format == FormatDistress;
  std::string position;
  const DecodedPosition& p = c.Position;
  if (p.Present && p.Known) {
    position = PositionDigits(p);
  } else if (p.Present && !p.Declined) {
    // An unknown position is sent as ten nines. A declined one leaves the field empty, and then a
    // channel may take it.
    position = "9999999999";
  }
  // Position and channel share one field, and the position goes first. The second channel is added
  // only after a first one.
  if (position.empty() && c.Channel[0] != '\0') {
    position = ChannelDigits(c.Channel) + ChannelDigits(c.TxChannel);
  }
  std::string time;
  if (c.Time.Present) time = TimeDigits(c.Time);
  // The time and the telephone number share a field in the same way; the number is used only when
  // the call carries no time.
  if (time.empty()) time = c.Number;

  const char* ack = c.Eos == EosAckRequested ? "R"
                    : c.Eos == EosAckGiven   ? "B"
                    : c.Eos == EosOtherCall  ? "S"
                                             : "";
  // An alert without a category of its own still gets the distress category; other calls without
  // one leave the field empty.
  std::string category = c.Category != 0 ? TwoDigits(c.Category)
                         : alert           ? TwoDigits(CategoryDistress)
                                           : "";
  const auto digits = [](DscSymbol s) { return s != 0 ? TwoDigits(s) : std::string(); };
  const std::string first = digits(alert ? c.Nature : c.FirstTelecommand);
  const std::string second = digits(alert ? c.FirstTelecommand : c.SecondTelecommand);
  // Empty fields keep their commas, because a reader of the sentence finds each value by its
  // place. An alert leaves both distress fields near the end blank, its nature having gone into
  // the first telecommand's place.
  const std::string body = "CDDSC," + TwoDigits(c.Format) + "," + TenDigits(c.SelfId) + "," +
                           category + "," + first + "," + second + "," + position + "," + time +
                           "," + (alert ? "" : TenDigits(c.DistressId)) + "," +
                           (!alert && c.Nature != 0 ? TwoDigits(c.Nature) : "") + "," + ack + ",";
  return "$" + body + "*" + NmeaChecksum(body) + "\r\n";
}

CallColumns CallColumnsOf(const DecodedCall& c) {
  const Doubt d = DoubtOf(c);
  const CallCatalogueRow* row = FindCall(c.Type);
  CallLayout l;
  LayOutCall(c.Type, c.Count, l);
  CallColumns columns;
  // The order matters: an undecodable frame is named so whatever its type, while a damaged one
  // gets that name only when no call type fits; otherwise it shows the title of its likeliest
  // reading.
  columns.Caption = c.Kind == RecordKind::Undecodable ? "Undecodable frame"
                    : c.Kind == RecordKind::Damaged && row == nullptr ? "Damaged frame"
                    : row != nullptr ? Title(*row)
                                     : "Call of format " + std::to_string(c.Format);
  // Without a row there is no layout to tell which symbols carry which value, so the other columns
  // stay empty.
  if (row == nullptr) return columns;
  if (c.SelfId[0] != '\0') columns.From = d.Digits(c.SelfId, l.SelfId.At);
  if (c.Address[0] != '\0') {
    columns.To = (c.AddressField == CallField::GroupId ? "group " : "") +
                 d.Digits(c.Address, l.Address.At);
  } else if (c.Area[0] != '\0') {
    // Unlike CallLine, this names all ships for a distress alert too, so that its column is not
    // blank.
    columns.To = "area " + d.Digits(c.Area, l.Area.At);
  } else if (c.Format == FormatAllShips || c.Format == FormatDistress) {
    columns.To = "all ships";
  }
  if (c.Channel[0] != '\0') columns.Channel = ChannelShown(c.Channel, l.Channel.At, d);
  if (c.TxChannel[0] != '\0') {
    // Both channels share the column: 06 and 08 show as 06/08.
    columns.Channel += "/" + ChannelShown(c.TxChannel, l.TxChannel.At, d);
  }
  if (c.Position.Present) {
    columns.Position = c.Position.Known
                           ? PositionText(d.Digits(PositionDigits(c.Position), l.Position.At))
                       : d.Of(l.Position)    ? "?"
                       : c.Position.Declined ? "declined"
                                             : "unknown";
  }
  return columns;
}

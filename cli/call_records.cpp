// The four records of a received call. The words for the symbol values they show come from
// the symbol vocabulary, read by the text line and the JSON alike.
#include "cli/call_records.h"

#include <cstdio>

#include "encoding/message_details.h"

namespace {

const char* SecondTelecommandWord(const DecodedCall& c) {
  const bool reason = c.FirstTelecommand == TelecommandUnableToComply;
  return SymbolWord(reason ? InReason : InSecondTelecommand, c.SecondTelecommand);
}

const char* NatureWord(DscSymbol nature) {
  for (const NatureOfDistressEntry& e : NatureOfDistress) {
    if (e.Symbol == nature) return e.Caption;
  }
  return nullptr;
}

// A caption inside a sentence: "Undesignated distress" lowered, "EPIRB emission" kept.
std::string Lowered(const char* text) {
  std::string s = text != nullptr ? text : "";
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
constexpr BranchTitle BranchTitles[] = {
    {"A1-4.3 RELAY", "Distress relay"},
    {"A1-4.4 RELAY ACK", "Distress relay acknowledgement"},
    {"A1-4.10.1 CALL", "Auto VHF"},
    {"A1-4.10.1 END OF CALL", "Auto VHF"},
};

std::string Title(const CallCatalogueRow& row) {
  for (const BranchTitle& b : BranchTitles) {
    if (std::string_view(b.GroupCaption) == row.GroupCaption) {
      return std::string(b.Title) + ": " + row.Caption;
    }
  }
  return row.Caption;
}

bool Fixes(const CallCatalogueRow* row, CallField field) {
  if (row == nullptr) return false;
  for (const CallPart& part : row->Parts) {
    if (part.Field == field) return true;
  }
  return false;
}

std::string Printed(const char* format, int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

bool South(const DecodedPosition& p) { return p.Quadrant >= 2; }
bool West(const DecodedPosition& p) { return p.Quadrant == 1 || p.Quadrant == 3; }

// "34°00'S 018°00'E".
std::string PositionText(const DecodedPosition& p) {
  return Printed("%02d\u00b0%02d'", p.LatitudeDegrees, p.LatitudeMinutes) +
         (South(p) ? "S " : "N ") +
         Printed("%03d\u00b0%02d'", p.LongitudeDegrees, p.LongitudeMinutes) + (West(p) ? "W" : "E");
}

std::string TimeText(const DecodedTime& t) { return Printed("%02d:%02d", t.Hour, t.Minute); }

std::string DurationText(const DecodedDuration& d) {
  return Printed("%02d:%02d", d.Hours, d.Minutes) + Printed(":%02d", d.Seconds, 0);
}

// The ten digits of an identity as NMEA and the symbols carry it: the nine and a 0.
std::string TenDigits(const char* identity) {
  return identity[0] != '\0' ? std::string(identity) + "0" : "";
}

// The six digits of a channel element as sent: VhfChannel, then M H, then T U.
std::string ChannelDigits(const char* channel) {
  const std::string c = channel;
  if (c.empty()) return "";
  return std::to_string(VhfChannel) + (c.size() == 2 ? "00" + c : c);
}

std::string TwoDigits(DscSymbol symbol) { return Printed("%02d", symbol % 100, 0); }

}  // namespace

std::string SymbolLine(const DscSymbol* symbols, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(symbols[i]);
  }
  return line + "\n";
}

std::string CallText(const DecodedCall& c) {
  const CallCatalogueRow* row = FindCall(c.Type);
  std::string text = row != nullptr ? Title(*row)
                                    : "Call of format " + std::to_string(c.Format) + ", no layout";
  if (c.SelfId[0] != '\0') text += std::string(" from ") + c.SelfId;
  if (c.AddressField == CallField::GroupId) {
    text += std::string(" to group ") + c.Address;
  } else if (c.Address[0] != '\0') {
    text += std::string(" to ") + c.Address;
  } else if (c.Area[0] != '\0') {
    text += std::string(" to the area ") + c.Area;
  } else if (row != nullptr && c.Format == FormatAllShips) {
    text += " to all ships";
  }
  const auto add = [&](const std::string& part) {
    if (!part.empty()) text += ", " + part;
  };
  if (const char* category = SymbolWord(InCategory, c.Category)) add(category);
  if (c.DistressId[0] != '\0' && c.Type != CallType::AckSelfCancel) {
    add(std::string("ship in distress ") + c.DistressId);
  }
  if (c.Nature != 0) add(Lowered(NatureWord(c.Nature)));
  // The caption names the telecommands a call fixes; those chosen are added.
  const auto word = [](const char* w) { return std::string(w != nullptr ? w : ""); };
  if (Fixes(row, CallField::Mode)) add(word(SymbolWord(InFirstTelecommand, c.FirstTelecommand)));
  if (Fixes(row, CallField::Reason)) add(word(SecondTelecommandWord(c)));
  if (c.Channel[0] != '\0') add(std::string("channel ") + c.Channel);
  if (c.TxChannel[0] != '\0') add(std::string("second channel ") + c.TxChannel);
  if (c.Position.Present) {
    add(c.Position.Known      ? "position " + PositionText(c.Position)
        : c.Position.Declined ? "position declined"
                              : "position unknown");
  }
  if (c.Time.Present) add(c.Time.Known ? TimeText(c.Time) + " UTC" : "time unknown");
  if (c.Number[0] != '\0') add(std::string("number ") + c.Number);
  if (c.Duration.Present) add("duration " + DurationText(c.Duration));
  if (c.Eos != EosOtherCall) add(word(SymbolWord(InEos, c.Eos)));
  return text + "\n";
}

std::string JsonEscaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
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
std::string JsonText(const char* text) { return text != nullptr ? JsonString(text) : "null"; }
std::string JsonField(const char* text) {
  return text[0] != '\0' ? JsonString(text) : "null";
}
std::string JsonSymbol(DscSymbol symbol) { return symbol != 0 ? std::to_string(symbol) : "null"; }

std::string JsonNumber(const char* format, double value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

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
  if (!p.Known) return p.Declined ? "{\"known\":false,\"declined\":true}" : "{\"known\":false}";
  const double lat = (p.LatitudeDegrees + p.LatitudeMinutes / 60.0) * (South(p) ? -1.0 : 1.0);
  const double lon = (p.LongitudeDegrees + p.LongitudeMinutes / 60.0) * (West(p) ? -1.0 : 1.0);
  return "{\"known\":true,\"latitude\":" + JsonNumber("%.4f", lat) +
         ",\"longitude\":" + JsonNumber("%.4f", lon) + ",\"text\":" + JsonString(PositionText(p)) +
         "}";
}

}  // namespace

std::string CallJson(const DecodedCall& c, const CallPlace& place) {
  const CallCatalogueRow* row = FindCall(c.Type);
  std::string telecommands;
  std::string texts;
  const DscSymbol commands[2] = {c.FirstTelecommand, c.SecondTelecommand};
  const char* words[2] = {SymbolWord(InFirstTelecommand, c.FirstTelecommand),
                          SecondTelecommandWord(c)};
  for (int i = 0; i < 2; ++i) {
    if (commands[i] == 0) continue;
    telecommands += (telecommands.empty() ? "" : ",") + std::to_string(commands[i]);
    texts += (texts.empty() ? "" : ",") + JsonText(words[i]);
  }
  std::string symbols;
  for (int i = 0; i < c.Count; ++i) {
    if (i > 0) symbols += ',';
    symbols += std::to_string(c.Symbols[i]);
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
  return j + "}\n";
}

std::string NmeaChecksum(std::string_view body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char text[3];
  std::snprintf(text, sizeof text, "%02X", sum & 0xffu);
  return text;
}

// A distress alert puts its nature and communication type where the other calls put their
// telecommands; acknowledgements and relays of a distress carry the ship in distress and its
// nature in fields of their own.
std::string CallNmea(const DecodedCall& c) {
  const bool alert = c.Format == FormatDistress;
  std::string position;
  const DecodedPosition& p = c.Position;
  if (p.Present && p.Known) {
    position = std::to_string(p.Quadrant) +
               Printed("%02d%02d", p.LatitudeDegrees, p.LatitudeMinutes) +
               Printed("%03d%02d", p.LongitudeDegrees, p.LongitudeMinutes);
  } else if (p.Present && !p.Declined) {
    position = "9999999999";
  }
  if (position.empty() && c.Channel[0] != '\0') {
    position = ChannelDigits(c.Channel) + ChannelDigits(c.TxChannel);
  }
  std::string time;
  if (c.Time.Present) time = Printed("%02d%02d", c.Time.Hour, c.Time.Minute);
  if (time.empty()) time = c.Number;

  const char* ack = c.Eos == EosAckRequested ? "R"
                    : c.Eos == EosAckGiven   ? "B"
                    : c.Eos == EosOtherCall  ? "S"
                                             : "";
  std::string category = c.Category != 0 ? TwoDigits(c.Category)
                         : alert           ? TwoDigits(CategoryDistress)
                                           : "";
  const auto digits = [](DscSymbol s) { return s != 0 ? TwoDigits(s) : std::string(); };
  const std::string first = digits(alert ? c.Nature : c.FirstTelecommand);
  const std::string second = digits(alert ? c.FirstTelecommand : c.SecondTelecommand);
  const std::string body = "CDDSC," + TwoDigits(c.Format) + "," + TenDigits(c.SelfId) + "," +
                           category + "," + first + "," + second + "," + position + "," + time +
                           "," + (alert ? "" : TenDigits(c.DistressId)) + "," +
                           (!alert && c.Nature != 0 ? TwoDigits(c.Nature) : "") + "," + ack + ",";
  return "$" + body + "*" + NmeaChecksum(body) + "\r\n";
}

std::string CallRecord(const DecodedCall& call, RecordFormat format, const CallPlace& place) {
  switch (format) {
    case RecordFormat::Symbols:
      return SymbolLine(call.Symbols, call.Count);
    case RecordFormat::Json:
      return CallJson(call, place);
    case RecordFormat::Nmea:
      return CallNmea(call);
    case RecordFormat::Text:
      break;
  }
  return CallText(call);
}

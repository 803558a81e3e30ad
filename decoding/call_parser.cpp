// Matching a call's symbols against every catalogue row, and reading the fields of the row
// that fits best.
#include "decoding/call_parser.h"

#include <cstdio>
#include <cstring>

#include "encoding/message_details.h"

namespace {

// Each symbol up to 99 stands for two decimal digits; anything above is no digit pair. An `n` of 0
// gives true.
bool Digits(const DscSymbol* s, int n) {
  for (int i = 0; i < n; ++i) {
    if (s[i] > 99) return false;
  }
  return true;
}

// Five symbols hold ten digits, of which an identity uses nine, so the tenth must be 0: 12 34 56
// 78 90 fits, 12 34 56 78 91 does not. IdentityText drops that tenth digit without looking at it.
bool IsIdentity(const DscSymbol* s) { return Digits(s, 5) && s[4] % 10 == 0; }

// A channel element is three symbols: all NoInformation, or VhfChannel and a channel number in two
// digit pairs, so that 10 and 60 make 1060. The limits of 99 keep two spellings from meeting in
// one number: 1 and 100 would otherwise give 200, as 2 and 0 do.
bool ChannelElementFits(const DscSymbol* s) {
  if (s[0] == NoInformation) return s[1] == NoInformation && s[2] == NoInformation;
  return s[0] == VhfChannel && s[1] <= 99 && s[2] <= 99 && IsVhfChannelNumber(s[1] * 100 + s[2]);
}

bool AllNoInformation(const DscSymbol* s, int n) {
  for (int i = 0; i < n; ++i) {
    if (s[i] != NoInformation) return false;
  }
  return true;
}

// Only the pair of UnknownTime symbols counts as the unknown time; one of them beside an ordinary
// hour or minute fails the ranges below.
bool TimeFits(const DscSymbol* s) {
  if (s[0] == UnknownTime && s[1] == UnknownTime) return true;
  return s[0] <= 23 && s[1] <= 59;
}

// The ten digits of five symbols, as a position or an area packs them; false when a symbol
// is no digit pair.
bool TenDigits(const DscSymbol* s, int (&d)[10]) {
  // On false `d` is left unset, so callers test the result before they read a digit.
  if (!Digits(s, 5)) return false;
  for (int i = 0; i < 5; ++i) {
    d[2 * i] = s[i] / 10;
    d[2 * i + 1] = s[i] % 10;
  }
  return true;
}

// PositionFits has to ask this before it looks at the digits: the unknown position is made of
// digit pairs too, but its first digit is no quadrant.
bool IsUnknownPosition(const DscSymbol* s) {
  for (int i = 0; i < 5; ++i) {
    if (s[i] != UnknownPosition) return false;
  }
  return true;
}

// Degrees up to `most`, and minutes 0 to 59 below it, 00 at it.
bool AngleFits(int degrees, int minutes, int most) {
  // With `most` at 90, 89 59 and 90 00 fit, while 89 60 and 90 01 do not.
  return degrees < most ? minutes <= 59 : degrees == most && minutes == 0;
}

// A quadrant 0 to 3, latitude to 90 degrees and longitude to 180, or the unknown position.
bool PositionFits(const DscSymbol* s) {
  if (IsUnknownPosition(s)) return true;
  int d[10];
  // The symbols 12 34 50 12 30 unpack to quadrant 1, latitude 23 degrees 45 minutes and longitude
  // 012 degrees 30 minutes.
  return TenDigits(s, d) && d[0] <= 3 && AngleFits(d[1] * 10 + d[2], d[3] * 10 + d[4], 90) &&
         AngleFits(d[5] * 100 + d[6] * 10 + d[7], d[8] * 10 + d[9], 180);
}

// A quadrant 0 to 3, the corner's latitude to 90 degrees and its longitude to 180; the height
// and the width any two digits.
bool AreaFits(const DscSymbol* s) {
  int d[10];
  return TenDigits(s, d) && d[0] <= 3 && d[1] * 10 + d[2] <= 90 &&
         d[3] * 100 + d[4] * 10 + d[5] <= 180;
}

bool NatureFits(DscSymbol s) {
  for (const NatureOfDistressEntry& e : NatureOfDistress) {
    if (e.Symbol == s) return true;
  }
  return false;
}

// The symbols Number takes when the call has `count` symbols and the number starts at `at`:
// everything up to the EOS.
int NumberWidth(int at, int count) { return count - 4 - at; }

// `width` counts the indicator as well, so the least is 2: the indicator and one digit pair. The
// digits 123 come as OddNumber 01 23, and 1234 as EvenNumber 12 34.
bool NumberFits(const DscSymbol* s, int width) {
  if (width < 2 || width > CallFieldWidth(CallField::Number)) return false;
  if (s[0] != OddNumber && s[0] != EvenNumber) return false;
  if (!Digits(s + 1, width - 1)) return false;
  return s[0] == EvenNumber || s[1] / 10 == 0;  // an odd count starts with a padding 0
}

// Where each part of `row` stands in a call of `count` symbols; false when the parts cannot
// fill the call up to its EOS.
bool PartSpans(const CallCatalogueRow& row, int count, SymbolSpan (&spans)[MaxCallParts]) {
  // Symbols 0 and 1 are the format specifier, sent twice; the last four are the EOS, the ECC and
  // the two trailing EOS. The parts have to fill exactly what lies between.
  int at = 2;
  for (int i = 0; i < MaxCallParts; ++i) {
    const CallField field = row.Parts[i].Field;
    // Number is the one field whose width follows from the call's length: starting at 7 in a call
    // of 14 symbols it is 3 wide. It takes all the room left, so a part after it can only have
    // width 0.
    const int width = field == CallField::Number ? NumberWidth(at, count) : CallFieldWidth(field);
    // A negative width has to be refused here, or it would move `at` backwards over parts already
    // placed.
    if (width < 0 || at + width > count - 4) return false;
    spans[i] = SymbolSpan{at, width};
    at += width;
  }
  return at == count - 4;
}

// How well `row` fits the call: the count of symbols it fixes, or -1 when it does not fit.
int RowFit(const CallCatalogueRow& row, const DscSymbol* s, int count) {
  SymbolSpan spans[MaxCallParts];
  // The order matters: the count is checked before any symbol is read, since `count - 4` would
  // otherwise index before the call, and PartSpans fills the spans that the loop below relies on.
  if (count < 6 || s[0] != row.Format || s[1] != row.Format || !PartSpans(row, count, spans) ||
      s[count - 4] != row.Eos) {
    return -1;
  }
  // Only parts that demand particular symbols add to this. A field that merely has to lie in a
  // range adds nothing, so a row can fit with 0.
  int fixed = 0;
  int selfAt = -1;
  for (int i = 0; i < MaxCallParts; ++i) {
    const CallPart& part = row.Parts[i];
    const DscSymbol* f = s + spans[i].At;
    bool fits = true;
    switch (part.Field) {
      case CallField::End:
        break;
      case CallField::Symbol:
        fits = f[0] == part.Symbol;
        ++fixed;
        break;
      case CallField::SelfId:
        // Kept for SelfAsDistressId, which compares with it; a row must therefore list SelfId
        // first, or that part never fits.
        selfAt = spans[i].At;
        fits = IsIdentity(f);
        break;
      case CallField::DistressId:
      case CallField::Mmsi:
      case CallField::CalledId:
        fits = IsIdentity(f);
        break;
      case CallField::SelfAsDistressId:
        fits = IsIdentity(f) && selfAt >= 0 && std::memcmp(f, s + selfAt, 5) == 0;
        // The repeated identity counts as fixed, which lifts such a row above one that takes any
        // DistressId in the same place.
        ++fixed;
        break;
      case CallField::GroupId:
        // A first pair of 1 to 9 means that the identity starts with a single 0; a coast
        // station's, below, starts with two.
        fits = IsIdentity(f) && f[0] >= 1 && f[0] <= 9;
        break;
      case CallField::CoastId:
        fits = IsIdentity(f) && f[0] == 0;
        break;
      case CallField::Area:
        fits = AreaFits(f);
        break;
      case CallField::Nature:
        fits = NatureFits(f[0]);
        break;
      case CallField::Position:
        fits = PositionFits(f);
        break;
      case CallField::Time:
        fits = TimeFits(f);
        break;
      case CallField::Mode:
        fits = AllowsMode(row.Modes, f[0]);
        break;
      case CallField::Category:
        fits = f[0] == CategorySafety || f[0] == CategoryUrgency;
        break;
      case CallField::Reason:
        fits = f[0] >= FirstReason && f[0] <= LastReason;
        break;
      case CallField::Channels:
        // Two elements of three symbols each. The second may be absent when the first is given,
        // but not the other way round.
        fits = ChannelElementFits(f) && ChannelElementFits(f + 3) &&
               !(f[0] == NoInformation && f[3] != NoInformation);
        break;
      case CallField::Channel:
        fits = ChannelElementFits(f);
        break;
      case CallField::NoChannel:
        fits = AllNoInformation(f, 6);
        break;
      case CallField::ReplyPosition:
        // Six symbols: NoInformation throughout for a declined reply, or a position in the first
        // five with NoInformation as the sixth.
        fits = AllNoInformation(f, 6) || (PositionFits(f) && f[5] == NoInformation);
        break;
      case CallField::ReplyTime:
        fits = TimeFits(f);
        break;
      case CallField::Number:
        fits = NumberFits(f, spans[i].Width);
        break;
      case CallField::Duration:
        fits = Digits(f, 1) && f[1] <= 59 && f[2] <= 59;
        break;
    }
    if (!fits) return -1;
  }
  return fixed;
}

// `out` needs IdentityTextSize characters. The remainders hold each symbol to two digits, so `ten`
// is filled exactly; 12 34 56 78 90 comes out as "123456789".
void IdentityText(const DscSymbol* s, char* out) {
  char ten[11];
  std::snprintf(ten, sizeof ten, "%02d%02d%02d%02d%02d", s[0] % 100, s[1] % 100, s[2] % 100,
                s[3] % 100, s[4] % 100);
  std::memcpy(out, ten, 9);
  out[9] = '\0';
}

// `out` needs five characters. 0 and 6 give "06", 10 and 60 give "1060"; an element without a
// channel leaves the text empty.
void ChannelText(const DscSymbol* s, char* out) {
  out[0] = '\0';
  if (s[0] != VhfChannel) return;
  if (s[1] == 0) {
    std::snprintf(out, 5, "%02d", s[2] % 100);
  } else {
    std::snprintf(out, 5, "%d%d%02d", s[1] / 10 % 10, s[1] % 10, s[2] % 100);
  }
}

// There are three outcomes: declined, present but not known, and known. The angles are filled only
// for the last and are 0 otherwise.
DecodedPosition PositionOf(const DscSymbol* s) {
  DecodedPosition p{};
  p.Present = true;
  if (s[0] == NoInformation) {
    p.Declined = true;
    return p;
  }
  int d[10];
  if (IsUnknownPosition(s) || !TenDigits(s, d)) return p;
  p.Known = true;
  p.Quadrant = d[0];
  p.LatitudeDegrees = d[1] * 10 + d[2];
  p.LatitudeMinutes = d[3] * 10 + d[4];
  p.LongitudeDegrees = d[5] * 100 + d[6] * 10 + d[7];
  p.LongitudeMinutes = d[8] * 10 + d[9];
  return p;
}

DecodedTime TimeOf(const DscSymbol* s) {
  DecodedTime t{};
  t.Present = true;
  t.Known = !(s[0] == UnknownTime && s[1] == UnknownTime);
  // Filled for an unknown time as well, so Known has to be checked before the hour and minute are
  // used.
  t.Hour = s[0];
  t.Minute = s[1];
  return t;
}

// The telephone number of a Number field `width` symbols wide, its indicator first. RowFit
// has bounded the width; the loop keeps to `out` all the same.
void NumberText(const DscSymbol* s, int width, char (&out)[sizeof DecodedCall::Number]) {
  constexpr int MostSymbols = CallFieldWidth(CallField::Number);
  static_assert(sizeof out >= 2 * (MostSymbols - 1) + 1, "the longest number and its end");
  int n = 0;
  for (int i = 1; i < width && i < MostSymbols; ++i) {
    out[n++] = static_cast<char>('0' + s[i] / 10 % 10);
    out[n++] = static_cast<char>('0' + s[i] % 10);
  }
  out[n] = '\0';
  // Drops the padding 0 of an odd count. OddNumber 01 23 first gives "0123" with `n` 4; moving
  // four characters down carries the terminator along and leaves "123".
  if (s[0] == OddNumber && n > 0) std::memmove(out, out + 1, static_cast<std::size_t>(n));
}

// The fields of a call laid out as `l`.
void ReadFields(const CallLayout& l, const DscSymbol* s, DecodedCall& c) {
  const auto symbol = [s](SymbolSpan span) -> DscSymbol {
    return span.Width > 0 ? s[span.At] : 0;
  };
  c.Category = symbol(l.Category);
  c.FirstTelecommand = symbol(l.FirstTelecommand);
  c.SecondTelecommand = symbol(l.SecondTelecommand);
  c.Nature = symbol(l.Nature);
  if (l.SelfId.Width > 0) IdentityText(s + l.SelfId.At, c.SelfId);
  if (l.DistressId.Width > 0) IdentityText(s + l.DistressId.At, c.DistressId);
  c.AddressField = l.AddressField;
  if (l.Address.Width > 0) IdentityText(s + l.Address.At, c.Address);
  if (l.Area.Width > 0) {
    const DscSymbol* f = s + l.Area.At;
    // Unlike an identity, an area keeps all ten digits.
    std::snprintf(c.Area, sizeof c.Area, "%02d%02d%02d%02d%02d", f[0] % 100, f[1] % 100,
                  f[2] % 100, f[3] % 100, f[4] % 100);
  }
  if (l.Position.Width > 0) c.Position = PositionOf(s + l.Position.At);
  if (l.Time.Width > 0) c.Time = TimeOf(s + l.Time.At);
  if (l.Channel.Width > 0) ChannelText(s + l.Channel.At, c.Channel);
  if (l.TxChannel.Width > 0) ChannelText(s + l.TxChannel.At, c.TxChannel);
  if (l.Number.Width > 0) NumberText(s + l.Number.At, l.Number.Width, c.Number);
  if (l.Duration.Width > 0) {
    const DscSymbol* f = s + l.Duration.At;
    c.Duration = DecodedDuration{true, f[0], f[1], f[2]};
  }
}

}  // namespace

// Works from the catalogue row and the count alone, without seeing a symbol. The order of the
// row's parts decides what a plain command symbol means, through `afterSelf` and `previous`.
bool LayOutCall(CallType type, std::int32_t count, CallLayout& l) {
  l = CallLayout{};
  const CallCatalogueRow* row = FindCall(type);
  SymbolSpan spans[MaxCallParts];
  if (row == nullptr || !PartSpans(*row, count, spans)) return false;
  bool afterSelf = false;
  CallField previous = CallField::End;
  // A symbol before the own identity is the category, after it the telecommands in turn.
  const auto command = [&](SymbolSpan span) {
    SymbolSpan& into = !afterSelf                      ? l.Category
                       : l.FirstTelecommand.Width == 0 ? l.FirstTelecommand
                                                       : l.SecondTelecommand;
    // A span already set is kept, so a second category or a third telecommand would be passed
    // over.
    if (into.Width == 0) into = span;
  };
  for (int i = 0; i < MaxCallParts; ++i) {
    const CallField field = row->Parts[i].Field;
    const SymbolSpan span = spans[i];
    switch (field) {
      case CallField::End:
      case CallField::NoChannel:
        break;
      case CallField::Symbol:
        // Where a nature stands, after the identity of the ship in distress.
        if (previous == CallField::DistressId || previous == CallField::SelfAsDistressId) {
          l.Nature = span;
        } else {
          command(span);
        }
        break;
      case CallField::SelfId:
        l.SelfId = span;
        afterSelf = true;
        break;
      case CallField::DistressId:
      case CallField::SelfAsDistressId:
        l.DistressId = span;
        break;
      case CallField::Mmsi:
      case CallField::CalledId:
      case CallField::GroupId:
      case CallField::CoastId:
        l.AddressField = field;
        l.Address = span;
        break;
      case CallField::Area:
        l.Area = span;
        break;
      case CallField::Nature:
        l.Nature = span;
        break;
      case CallField::Position:
      case CallField::ReplyPosition:
        // A reply's span is six symbols wide; PositionOf reads the position from the first five.
        l.Position = span;
        break;
      case CallField::Time:
      case CallField::ReplyTime:
        l.Time = span;
        break;
      case CallField::Mode:
      case CallField::Reason:
        command(span);
        break;
      case CallField::Category:
        l.Category = span;
        break;
      case CallField::Channels:
        l.Channel = SymbolSpan{span.At, 3};
        l.TxChannel = SymbolSpan{span.At + 3, 3};
        break;
      case CallField::Channel:
        l.Channel = span;
        break;
      case CallField::Number:
        l.Number = span;
        break;
      case CallField::Duration:
        l.Duration = span;
        break;
    }
    previous = field;
  }
  return true;
}

// The caller must supply symbols up to `eos + 1`, where the ECC is read. The XOR starts at symbol
// 1, so only one of the two format specifiers goes into it.
bool EccMatches(const DscSymbol* symbols, std::int32_t eos) {
  if (eos < 2 || !IsEosSymbol(symbols[eos])) return false;
  DscSymbol x = 0;
  for (std::int32_t i = 1; i <= eos; ++i) x = static_cast<DscSymbol>(x ^ symbols[i]);
  return x == symbols[eos + 1];
}

// The symbols are copied and the count clamped first, so a call that fits no row still carries its
// symbols. Then every row is scored by RowFit, and the winner's layout drives ReadFields.
DecodedCall ParseCall(const DscSymbol* symbols, std::int32_t count) {
  DecodedCall c{};
  if (count < 0) count = 0;
  if (count > MaxCallSymbols) count = MaxCallSymbols;
  for (std::int32_t i = 0; i < count; ++i) c.Symbols[i] = symbols[i];
  c.Count = count;
  if (count == 0) return c;
  c.Format = symbols[0];
  if (count >= 4) c.Eos = symbols[count - 4];

  const CallCatalogueRow* best = nullptr;
  int bestFit = -1;
  for (const CallCatalogueRow& row : CallCatalogue) {
    const int fit = RowFit(row, symbols, count);
    // Starting from -1 lets a row with fit 0 win. On a tie the strict comparison keeps the earlier
    // row, so the catalogue's order matters.
    if (fit > bestFit) {
      bestFit = fit;
      best = &row;
    }
  }
  if (best == nullptr) return c;
  c.Type = best->Type;
  CallLayout layout;
  // The result needs no check because RowFit has already passed the row's spans for this count.
  // The row is looked up again by type, so FindCall must lead back to the row chosen here.
  LayOutCall(c.Type, count, layout);
  ReadFields(layout, symbols, c);
  return c;
}

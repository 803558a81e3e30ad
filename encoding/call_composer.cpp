// Every call laid out from its catalogue row: the format specifier twice, the row's fields
// in order, then EOS, ECC, EOS, EOS.
#include "encoding/call_composer.h"

#include "encoding/field_encoders.h"

namespace {

// Writes one field at `out` and gives how many symbols it took.
int ComposeField(const CallPart& part, const MessageDetails& d, const UtcTime& utc,
                 DscSymbol* out) {
  const auto fill = [out](int count, DscSymbol symbol) {
    for (int i = 0; i < count; ++i) out[i] = symbol;
    return count;
  };
  switch (part.Field) {
    case CallField::End:
      return 0;
    case CallField::Symbol:
      out[0] = part.Symbol;
      return 1;
    case CallField::SelfId:
    case CallField::SelfAsDistressId:
      EncodeIdentity(d.SelfId, out);
      return 5;
    case CallField::DistressId:
      EncodeIdentity(d.DistressId, out);
      return 5;
    case CallField::Mmsi:
      EncodeIdentity(d.Mmsi, out);
      return 5;
    case CallField::CalledId:
      EncodeIdentity(d.CalledId, out);
      return 5;
    case CallField::GroupId:
      EncodeIdentity(d.GroupId, out);
      return 5;
    case CallField::CoastId:
      EncodeIdentity(d.CoastId, out);
      return 5;
    case CallField::Area:
      EncodeArea(d, out);
      return 5;
    case CallField::Nature:
      out[0] = NatureOfDistress[d.NatureIndex].Symbol;
      return 1;
    case CallField::Position:
      if (PositionIsUnknown(d)) return fill(5, UnknownPosition);
      EncodePosition(d, out);
      return 5;
    case CallField::Time:
      // The time at which the position held; with no position there is none.
      if (PositionIsUnknown(d)) return fill(2, UnknownTime);
      EncodeUtcTime(utc, out);
      return 2;
    case CallField::Mode:
      out[0] = static_cast<DscSymbol>(d.Mode);
      return 1;
    case CallField::Category:
      out[0] = static_cast<DscSymbol>(d.Category);
      return 1;
    case CallField::Reason:
      out[0] = static_cast<DscSymbol>(d.Reason);
      return 1;
    case CallField::Channels:
      EncodeChannel(d.Channel, out);
      EncodeChannel(d.TxChannel, out + 3);
      return 6;
    case CallField::Channel:
      EncodeChannel(d.Channel, out);
      return 3;
    case CallField::NoChannel:
      return fill(6, NoInformation);
    case CallField::ReplyPosition:
      if (d.Refuse != 0) return fill(6, NoInformation);
      if (PositionIsUnknown(d)) {
        fill(5, UnknownPosition);
      } else {
        EncodePosition(d, out);
      }
      out[5] = NoInformation;
      return 6;
    case CallField::ReplyTime:
      if (d.Refuse != 0 || PositionIsUnknown(d)) return fill(2, UnknownTime);
      EncodeUtcTime(utc, out);
      return 2;
    case CallField::Number:
      return EncodeNumber(d.Number, out);
    case CallField::Duration:
      EncodeDuration(d, out);
      return 3;
  }
  return 0;
}

}  // namespace

CallSymbols ComposeCall(CallType type, const MessageDetails& d, const UtcTime& utc) {
  CallSymbols call{};
  const CallCatalogueRow* row = FindCall(type);
  if (row == nullptr) return call;
  // The record's invariant keeps the index in range; a broken record composes nothing.
  if ((DetailsReadBy(*row) & ReadsNature) != 0 &&
      (d.NatureIndex < 0 || d.NatureIndex >= NatureOfDistressCount)) {
    return call;
  }

  DscSymbol* s = call.Symbols;
  int i = 0;
  s[i++] = row->Format;
  s[i++] = row->Format;
  for (const CallPart& part : row->Parts) i += ComposeField(part, d, utc, s + i);
  s[i++] = row->Eos;
  // The ECC covers the second format specifier through the first EOS.
  s[i] = ComputeEcc(s + 1, i - 1);
  ++i;
  s[i++] = row->Eos;
  s[i++] = row->Eos;
  call.Count = i;
  return call;
}

// Call layouts of 20, 27 and 32 symbols, filled from one row per call type.
#include "encoding/call_composer.h"

#include "encoding/field_encoders.h"

namespace {

enum class Address { None, Mmsi, Area };
enum class Distress { None, DistressId, SelfId };

constexpr int Chosen = -1;  // the Symbol of entry NatureIndex

struct CallLayout {
  std::int32_t Count;
  DscSymbol Format;
  Address To;
  DscSymbol Telecommand;  // unused in the 20-symbol layout
  Distress Identity;
  int Nature;             // a symbol, or Chosen
  DscSymbol Subsequent;
  DscSymbol Eos;
};

constexpr CallLayout Layouts[CallTypeCount] = {
    /* 1 */ {20, 112, Address::None, 0, Distress::None, Chosen, 100, 127},
    /* 2 */ {27, 116, Address::None, 110, Distress::DistressId, Chosen, 100, 127},
    /* 3 */ {27, 116, Address::None, 110, Distress::DistressId, 112, 126, 127},
    /* 4 */ {27, 116, Address::None, 110, Distress::SelfId, Chosen, 100, 127},
    /* 5 */ {32, 120, Address::Mmsi, 112, Distress::DistressId, Chosen, 100, 117},
    /* 6 */ {32, 120, Address::Mmsi, 112, Distress::DistressId, 110, 126, 117},
    /* 7 */ {32, 114, Address::Mmsi, 112, Distress::DistressId, 110, 126, 127},
    /* 8 */ {32, 102, Address::Area, 112, Distress::DistressId, Chosen, 100, 127},
    /* 9 */ {27, 116, Address::None, 112, Distress::DistressId, Chosen, 100, 127},
    /* 10 */ {32, 120, Address::Mmsi, 112, Distress::DistressId, Chosen, 100, 122},
    /* 11 */ {32, 114, Address::Mmsi, 112, Distress::DistressId, 110, 126, 122},
    /* 12 */ {32, 120, Address::Mmsi, 112, Distress::DistressId, 110, 126, 122},
    /* 13 */ {27, 116, Address::None, 112, Distress::DistressId, Chosen, 100, 122},
};

constexpr CallTypeInfo Infos[CallTypeCount] = {
    {"AlertDistressRt", "A1-4.1 ALERT", "Distress (RT)"},
    {"AckDistressRt", "A1-4.2 ACK", "Distress acknowledgement RT"},
    {"AckDistressEpirb", "A1-4.2 ACK", "Distress acknowledgement EPIRB"},
    {"AckSelfCancel", "A1-4.2 ACK", "Distress Self Cancel"},
    {"RelayIndividualRt", "A1-4.3 RELAY", "Individual RT"},
    {"RelayMobIndividual", "A1-4.3 RELAY", "MOB Individual"},
    {"RelayMobGroup", "A1-4.3 RELAY", "MOB Group"},
    {"RelayGeographicArea", "A1-4.3 RELAY", "Geographic Area"},
    {"RelayAllShips", "A1-4.3 RELAY", "All Ships"},
    {"RelayAckIndividualRt", "A1-4.4 RELAY ACK", "Individual RT"},
    {"RelayAckMobGroup", "A1-4.4 RELAY ACK", "MOB Group"},
    {"RelayAckMobIndividual", "A1-4.4 RELAY ACK", "MOB Individual"},
    {"RelayAckAllShips", "A1-4.4 RELAY ACK", "All Ships"},
};

constexpr DscSymbol CategoryDistress = 112;

bool IsCallType(CallType type) {
  const auto v = static_cast<std::int32_t>(type);
  return v >= 1 && v <= CallTypeCount;
}

}  // namespace

const CallTypeInfo* DescribeCallType(CallType type) {
  return IsCallType(type) ? &Infos[static_cast<std::int32_t>(type) - 1] : nullptr;
}

CallSymbols ComposeCall(CallType type, const MessageDetails& d) {
  CallSymbols call{};
  if (!IsCallType(type)) return call;
  // The record's invariant keeps the index in range; a broken record composes nothing.
  if (d.NatureIndex < 0 || d.NatureIndex >= NatureOfDistressCount) return call;
  const CallLayout& row = Layouts[static_cast<std::int32_t>(type) - 1];
  DscSymbol* s = call.Symbols;
  int i = 0;

  s[i++] = row.Format;
  s[i++] = row.Format;
  if (row.Count == 32) {
    if (row.To == Address::Mmsi) {
      EncodeIdentity(d.Mmsi, s + i);
    } else {
      EncodeArea(d, s + i);
    }
    i += 5;
  }
  if (row.Count != 20) s[i++] = CategoryDistress;
  EncodeIdentity(d.SelfId, s + i);
  i += 5;
  if (row.Count != 20) {
    s[i++] = row.Telecommand;
    EncodeIdentity(row.Identity == Distress::SelfId ? d.SelfId : d.DistressId, s + i);
    i += 5;
  }
  s[i++] = row.Nature == Chosen ? NatureOfDistress[d.NatureIndex].Symbol
                                : static_cast<DscSymbol>(row.Nature);
  EncodePosition(d, s + i);
  i += 5;
  EncodeUtcTime(s + i);
  i += 2;
  s[i++] = row.Subsequent;
  s[i++] = row.Eos;
  // The ECC covers the second format specifier through the first EOS.
  s[i] = ComputeEcc(s + 1, i - 1);
  ++i;
  s[i++] = row.Eos;
  s[i++] = row.Eos;
  call.Count = i;
  return call;
}

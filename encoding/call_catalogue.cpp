// The rows of the call catalogue: the distress calls, then the urgency and safety, routine
// and automatic VHF calls, each laid out as the VHF call tables lay it out.
#include "encoding/call_catalogue.h"

#include "encoding/details_fields.h"

namespace {

using F = CallField;
// Makes a part that sends the same symbol in every call of its row. ComposeField copies it out
// without looking at the message details, so a value fixed here is no detail that the row reads:
// RelayMobGroup has S(NatureManOverboard) and does not get ReadsNature, while RelayAllShips has
// P(F::Nature) and does.
constexpr CallPart S(DscSymbol symbol) { return CallPart{F::Symbol, symbol}; }
// Makes a part whose symbols ComposeField works out from the message details, the UTC time or a
// fixed filler. The 0 is only a placeholder, as Symbol is read for F::Symbol alone; a fixed symbol
// must therefore go through S.
constexpr CallPart P(CallField field) { return CallPart{field, 0}; }

// 1 | 2 = 3. The urgency and safety calls with a Mode field and the routine group call take this
// set, so AllowsMode refuses data for them.
constexpr std::uint8_t TpOrDuplex = AllowsTelephony | AllowsDuplex;
// 1 | 4 = 5. The set of the two acknowledgements that have a Mode field, RoutineAck and
// AutoVhfAck.
constexpr std::uint8_t TpOrData = AllowsTelephony | AllowsData;
// 1 | 2 | 4 = 7, every mode that AllowsMode knows. A further mode needs its own Allows... bit, a
// place here and a row in ModeBits.
constexpr std::uint8_t AnyMode = AllowsTelephony | AllowsDuplex | AllowsData;

using T = CallType;
using G = CallGroup;

}  // namespace

// The rows stand in the order of the CallGroup enumerators, so the group with value g has row g;
// reorder both together. A row too many does not compile, but a row left out does, and leaves null
// captions at the end.
const CallGroupInfo CallGroups[CallGroupCount] = {
    {"Distress", "DISTRESS (M.493)"},
    {"Urgency and Safety", "URGENCY AND SAFETY (M.493)"},
    {"Routine Group and Individual", "ROUTINE GROUP AND INDIVIDUAL (M.493)"},
    {"Auto VHF", "AUTO VHF (M.493)"},
};

// The braces of a row hold only what lies between the two format specifiers and the EOS. Places
// not filled are zero, which is CallField::End with width 0; the longest rows fill 9 of the 10.
// For RelayIndividualRt the fields take 5+1+5+1+5+1+5+2+1 = 26 symbols, and the 2 specifiers and 4
// closing symbols make 32. The last number of a row is nonzero exactly where the row has
// P(F::Mode); with 0 there, AllowsMode would refuse every mode. The table is constexpr so that
// CatalogueIsSound can read it while compiling.
constexpr CallCatalogueRow CallCatalogue[CallTypeCount] = {
    // Distress alert: 20 symbols.
    {T::AlertDistressRt, "AlertDistressRt", G::Distress, "A1-4.1 ALERT", "Distress (RT)",
     FormatDistress, {P(F::SelfId), P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosOtherCall, 0},
    // Distress acknowledgements to all ships: 27 symbols.
    {T::AckDistressRt, "AckDistressRt", G::Distress, "A1-4.2 ACK", "Distress acknowledgement RT",
     FormatAllShips,
     {S(CategoryDistress), P(F::SelfId), S(TelecommandDistressAck), P(F::DistressId), P(F::Nature),
      P(F::Position), P(F::Time), S(ModeTelephony)},
     EosOtherCall, 0},
    {T::AckDistressEpirb, "AckDistressEpirb", G::Distress, "A1-4.2 ACK",
     "Distress acknowledgement EPIRB", FormatAllShips,
     {S(CategoryDistress), P(F::SelfId), S(TelecommandDistressAck), P(F::DistressId),
      S(NatureEpirbEmission), P(F::Position), P(F::Time), S(NoInformation)},
     EosOtherCall, 0},
    {T::AckSelfCancel, "AckSelfCancel", G::Distress, "A1-4.2 ACK", "Distress Self Cancel",
     FormatAllShips,
     {S(CategoryDistress), P(F::SelfId), S(TelecommandDistressAck), P(F::SelfAsDistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosOtherCall, 0},
    // Distress relays: 32 symbols when addressed, 27 to all ships.
    {T::RelayIndividualRt, "RelayIndividualRt", G::Distress, "A1-4.3 RELAY", "Individual RT",
     FormatIndividual,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosAckRequested, 0},
    {T::RelayMobIndividual, "RelayMobIndividual", G::Distress, "A1-4.3 RELAY", "MOB Individual",
     FormatIndividual,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      S(NatureManOverboard), P(F::Position), P(F::Time), S(NoInformation)},
     EosAckRequested, 0},
    {T::RelayMobGroup, "RelayMobGroup", G::Distress, "A1-4.3 RELAY", "MOB Group", FormatGroup,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      S(NatureManOverboard), P(F::Position), P(F::Time), S(NoInformation)},
     EosOtherCall, 0},
    {T::RelayGeographicArea, "RelayGeographicArea", G::Distress, "A1-4.3 RELAY", "Geographic Area",
     FormatArea,
     {P(F::Area), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosOtherCall, 0},
    {T::RelayAllShips, "RelayAllShips", G::Distress, "A1-4.3 RELAY", "All Ships", FormatAllShips,
     {S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosOtherCall, 0},
    // Distress relay acknowledgements.
    {T::RelayAckIndividualRt, "RelayAckIndividualRt", G::Distress, "A1-4.4 RELAY ACK",
     "Individual RT", FormatIndividual,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosAckGiven, 0},
    {T::RelayAckMobGroup, "RelayAckMobGroup", G::Distress, "A1-4.4 RELAY ACK", "MOB Group",
     FormatGroup,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      S(NatureManOverboard), P(F::Position), P(F::Time), S(NoInformation)},
     EosAckGiven, 0},
    {T::RelayAckMobIndividual, "RelayAckMobIndividual", G::Distress, "A1-4.4 RELAY ACK",
     "MOB Individual", FormatIndividual,
     {P(F::Mmsi), S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      S(NatureManOverboard), P(F::Position), P(F::Time), S(NoInformation)},
     EosAckGiven, 0},
    {T::RelayAckAllShips, "RelayAckAllShips", G::Distress, "A1-4.4 RELAY ACK", "All Ships",
     FormatAllShips,
     {S(CategoryDistress), P(F::SelfId), S(TelecommandDistressRelay), P(F::DistressId),
      P(F::Nature), P(F::Position), P(F::Time), S(ModeTelephony)},
     EosAckGiven, 0},

    // Urgency and safety announcements to all ships: 20 symbols.
    {T::AllShipsUrgency, "AllShipsUrgency", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Urgency",
     FormatAllShips,
     {S(CategoryUrgency), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     EosOtherCall, TpOrDuplex},
    {T::AllShipsSafety, "AllShipsSafety", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Safety",
     FormatAllShips,
     {S(CategorySafety), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     EosOtherCall, TpOrDuplex},
    {T::MedicalTransports, "MedicalTransports", G::UrgencySafety, "A1-4.5 ALL SHIPS",
     "Medical transports", FormatAllShips,
     {S(CategoryUrgency), P(F::SelfId), S(ModeTelephony), S(TelecommandMedicalTransports),
      P(F::Channels)},
     EosOtherCall, 0},
    {T::NeutralCraft, "NeutralCraft", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Neutral craft",
     FormatAllShips,
     {S(CategoryUrgency), P(F::SelfId), S(ModeTelephony), S(TelecommandNeutralCraft),
      P(F::Channels)},
     EosOtherCall, 0},
    // Individual urgency and safety calls and their answers: 25 symbols.
    {T::IndividualUrgency, "IndividualUrgency", G::UrgencySafety, "A1-4.7 INDIVIDUAL", "Urgency",
     FormatIndividual,
     {P(F::CalledId), S(CategoryUrgency), P(F::SelfId), P(F::Mode), S(NoInformation),
      P(F::Channels)},
     EosAckRequested, TpOrDuplex},
    {T::IndividualSafety, "IndividualSafety", G::UrgencySafety, "A1-4.7 INDIVIDUAL", "Safety",
     FormatIndividual,
     {P(F::CalledId), S(CategorySafety), P(F::SelfId), P(F::Mode), S(NoInformation),
      P(F::Channels)},
     EosAckRequested, TpOrDuplex},
    {T::UrgencySafetyAck, "UrgencySafetyAck", G::UrgencySafety, "A1-4.7 INDIVIDUAL",
     "Acknowledgement", FormatIndividual,
     {P(F::CalledId), P(F::Category), P(F::SelfId), S(ModeTelephony), S(NoInformation),
      P(F::Channels)},
     EosAckGiven, 0},
    {T::UrgencySafetyUnable, "UrgencySafetyUnable", G::UrgencySafety, "A1-4.7 INDIVIDUAL",
     "Unable to comply", FormatIndividual,
     {P(F::CalledId), P(F::Category), P(F::SelfId), S(TelecommandUnableToComply), P(F::Reason),
      P(F::Channels)},
     EosAckGiven, 0},
    // Position request and reply: 25 and 27 symbols.
    {T::PositionRequest, "PositionRequest", G::UrgencySafety, "A1-4.7 POSITION", "Position request",
     FormatIndividual,
     {P(F::CalledId), S(CategorySafety), P(F::SelfId), S(TelecommandPositionUpdate),
      S(NoInformation), P(F::NoChannel)},
     EosAckRequested, 0},
    {T::PositionReply, "PositionReply", G::UrgencySafety, "A1-4.7 POSITION", "Position reply",
     FormatIndividual,
     {P(F::CalledId), S(CategorySafety), P(F::SelfId), S(TelecommandPositionUpdate),
      S(NoInformation), P(F::ReplyPosition), P(F::ReplyTime)},
     EosAckGiven, 0},
    // Test call and its acknowledgement: 25 symbols.
    {T::TestCall, "TestCall", G::UrgencySafety, "A1-4.7 TEST", "Test call", FormatIndividual,
     {P(F::CalledId), S(CategorySafety), P(F::SelfId), S(TelecommandTest), S(NoInformation),
      P(F::NoChannel)},
     EosAckRequested, 0},
    {T::TestAck, "TestAck", G::UrgencySafety, "A1-4.7 TEST", "Test acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(CategorySafety), P(F::SelfId), S(TelecommandTest), S(NoInformation),
      P(F::NoChannel)},
     EosAckGiven, 0},

    // Routine individual calls and their answers: 25 symbols. A duplex request that can be
    // complied with is acknowledged with telephony, so an acknowledgement never sends duplex.
    {T::RoutineIndividual, "RoutineIndividual", G::Routine, "A1-4.9.1 INDIVIDUAL",
     "Individual call", FormatIndividual,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation),
      P(F::Channels)},
     EosAckRequested, AnyMode},
    {T::RoutineAck, "RoutineAck", G::Routine, "A1-4.9.1 INDIVIDUAL", "Acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation),
      P(F::Channels)},
     EosAckGiven, TpOrData},
    {T::RoutineUnable, "RoutineUnable", G::Routine, "A1-4.9.1 INDIVIDUAL", "Unable to comply",
     FormatIndividual,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), S(TelecommandUnableToComply), P(F::Reason),
      P(F::Channels)},
     EosAckGiven, 0},
    {T::Polling, "Polling", G::Routine, "A1-4.9.1 INDIVIDUAL", "Polling", FormatIndividual,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), S(TelecommandPolling), S(NoInformation),
      P(F::NoChannel)},
     EosAckRequested, 0},
    {T::PollingAck, "PollingAck", G::Routine, "A1-4.9.1 INDIVIDUAL", "Polling acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), S(TelecommandPolling), S(NoInformation),
      P(F::NoChannel)},
     EosAckGiven, 0},
    // Routine group call: 25 symbols.
    {T::RoutineGroup, "RoutineGroup", G::Routine, "A1-4.8 GROUP", "Group call", FormatGroup,
     {P(F::GroupId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation),
      P(F::Channels)},
     EosOtherCall, TpOrDuplex},

    // Automatic VHF: the ship's request to a coast station and the coast station's answers
    // to the ship, 24 to 31 symbols with the telephone number.
    {T::AutoVhfRequest, "AutoVhfRequest", G::AutoVhf, "A1-4.10.1 CALL", "Request", FormatAutoVhf,
     {P(F::CoastId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     EosAckRequested, AnyMode},
    {T::AutoVhfAck, "AutoVhfAck", G::AutoVhf, "A1-4.10.1 CALL", "Acknowledgement", FormatAutoVhf,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     EosAckGiven, TpOrData},
    {T::AutoVhfStartOfCall, "AutoVhfStartOfCall", G::AutoVhf, "A1-4.10.1 CALL", "Start of call",
     FormatAutoVhf,
     {P(F::CoastId), S(CategoryRoutine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     EosOtherCall, AnyMode},
    {T::AutoVhfUnable, "AutoVhfUnable", G::AutoVhf, "A1-4.10.1 CALL", "Unable to comply",
     FormatAutoVhf,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), S(TelecommandUnableToComply), P(F::Reason),
      P(F::Channel), P(F::Number)},
     EosAckGiven, 0},
    {T::AutoVhfEndOfCallRequest, "AutoVhfEndOfCallRequest", G::AutoVhf, "A1-4.10.1 END OF CALL",
     "End-of-call request", FormatAutoVhf,
     {P(F::CoastId), S(CategoryRoutine), P(F::SelfId), S(TelecommandEndOfCall), S(NoInformation),
      P(F::Channel), P(F::Number)},
     EosAckRequested, 0},
    {T::AutoVhfEndOfCallAck, "AutoVhfEndOfCallAck", G::AutoVhf, "A1-4.10.1 END OF CALL",
     "End-of-call acknowledgement", FormatAutoVhf,
     {P(F::CalledId), S(CategoryRoutine), P(F::SelfId), S(TelecommandEndOfCall), S(NoInformation),
      P(F::Duration), P(F::Number)},
     EosAckGiven, 0},
};

namespace {

// Row v - 1 is call type v, and every call fits the composer's symbols and the sequence.
constexpr bool CatalogueIsSound() {
  // Counts call types, not indices: type 0 is CallType::None and has no row.
  for (int v = 1; v <= CallTypeCount; ++v) {
    const CallCatalogueRow& row = CallCatalogue[v - 1];
    // A row left out shifts those after it and leaves a zeroed row with type None at the end, so
    // the first comparison finds both a gap and a swap. The length counts a Number field at its
    // widest, 9 symbols: AutoVhfRequest gives 2+4+5+1+5+1+1+3+9 = 31. The addressed relays reach
    // 32, the limit itself, so one more symbol in them needs a larger MaxCallSymbols.
    if (static_cast<int>(row.Type) != v || MaxCallLength(row) > MaxCallSymbols) return false;
  }
  return true;
}
// Stops the build when a row breaks either rule. Later code relies on this: FindCall picks a row
// by number without looking at its Type, and ComposeCall writes into call.Symbols without checking
// for room.
static_assert(CatalogueIsSound());

}  // namespace

// Looks up the one bit that belongs to `mode` and tests it in `modes`. With TpOrData, which is 5,
// duplex telephony has bit 2 and 5 & 2 is 0, so it is refused; data has bit 4 and passes.
bool AllowsMode(std::uint8_t modes, std::int32_t mode) {
  struct ModeBit {
    DscSymbol Mode;
    std::uint8_t Allows;
  };
  // Ties each first telecommand to its bit. The symbols must differ from one another, because the
  // loop below answers at the first match.
  constexpr ModeBit ModeBits[] = {
      {ModeTelephony, AllowsTelephony},
      {ModeDuplexTelephony, AllowsDuplex},
      {ModeData, AllowsData},
  };
  for (const ModeBit& m : ModeBits) {
    // `mode` is compared as the whole 32-bit number, before any cast to DscSymbol such as
    // ComposeField makes, so a value out of range is not cut down to a known mode first.
    if (m.Mode == mode) return (modes & m.Allows) != 0;
  }
  // A value that is none of the three modes is refused whatever the set, even with AnyMode.
  return false;
}

// Finds the row by its place in the table, without a search, which holds because CatalogueIsSound
// ties place to type. The pointer is into the static table, so it stays valid throughout and the
// caller does not free it.
const CallCatalogueRow* FindCall(CallType type) {
  // The enum has a fixed 32-bit base, so a CallType can hold any such number, not only the named
  // ones; the range test needs it as a plain integer.
  const auto v = static_cast<std::int32_t>(type);
  // The range is tested before the table is indexed. None, 0, would otherwise give index -1, and
  // 38 would give index 37, one past the last row.
  return v >= 1 && v <= CallTypeCount ? &CallCatalogue[v - 1] : nullptr;
}

// Derives the set by matching the row's parts against the SentIn sets of DetailsFields, so it
// follows the catalogue without a list of its own. PositionReply yields the called and own
// identities, the position, the refusal and the UTC time. ComposeCall uses the result to check the
// nature index only for calls that send a chosen nature.
std::uint32_t DetailsReadBy(const CallCatalogueRow& row) {
  std::uint32_t reads = 0;
  // Runs over all ten places, the unused ones too. End, Symbol and NoChannel are in no row's
  // SentIn, so they add nothing.
  for (const CallPart& part : row.Parts) {
    const std::uint32_t bit = CallFieldBit(part.Field);
    // The time has no row in DetailsFields and is added here. ComposeField also looks at the
    // position when it sends a time; the set shows that only because every row with Time has
    // Position as well, and the row with ReplyTime has ReplyPosition. Keep them together in a new
    // row.
    if ((UtcTimeSentIn & bit) != 0) reads |= ReadsUtcTime;
    // The search goes on after a match, since one part can send several fields. Channels matches
    // the rows of Channel and TxChannel and adds both flags, while the single Channel part matches
    // only the first.
    for (const DetailsFieldRow& field : DetailsFields) {
      // Fields of one detail share a flag, so a repeated match changes nothing: the eight latitude
      // and longitude rows all add ReadsPosition.
      if ((field.SentIn & bit) != 0) reads |= field.Reads;
    }
  }
  return reads;
}

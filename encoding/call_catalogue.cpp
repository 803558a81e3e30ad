// The rows of the call catalogue: the distress calls, then the urgency and safety, routine
// and automatic VHF calls, each laid out as the VHF call tables lay it out.
#include "encoding/call_catalogue.h"

#include "encoding/details_fields.h"

namespace {

using F = CallField;
constexpr CallPart S(DscSymbol symbol) { return CallPart{F::Symbol, symbol}; }
constexpr CallPart P(CallField field) { return CallPart{field, 0}; }

constexpr std::uint8_t TpOrDuplex = AllowsTelephony | AllowsDuplex;
constexpr std::uint8_t TpOrData = AllowsTelephony | AllowsData;
constexpr std::uint8_t AnyMode = AllowsTelephony | AllowsDuplex | AllowsData;

// Symbols the layouts use.
constexpr DscSymbol Distress = 112;        // format, category, relay telecommand
constexpr DscSymbol DistressAck = 110;     // telecommand; 110 as a nature: man overboard
constexpr DscSymbol Telephony = 100;       // subsequent communication; routine category
constexpr DscSymbol NoInformation = 126;
constexpr DscSymbol Safety = 108;
constexpr DscSymbol Urgency = 110;
constexpr DscSymbol Routine = 100;
constexpr DscSymbol Unable = 104;
constexpr DscSymbol Polling = 103;
constexpr DscSymbol EndOfCall = 105;
constexpr DscSymbol Test = 118;
constexpr DscSymbol PositionUpdate = 121;
constexpr DscSymbol MedicalTransports = 111;
constexpr DscSymbol NeutralCraft = 110;
constexpr DscSymbol Epirb = 112;
constexpr DscSymbol AckRequested = 117;
constexpr DscSymbol AckGiven = 122;
constexpr DscSymbol OtherCall = 127;

constexpr DscSymbol FormatGroup = 114;
constexpr DscSymbol FormatAllShips = 116;
constexpr DscSymbol FormatIndividual = 120;
constexpr DscSymbol FormatArea = 102;
constexpr DscSymbol FormatAutoVhf = 123;

using T = CallType;
using G = CallGroup;

}  // namespace

const CallGroupInfo CallGroups[CallGroupCount] = {
    {"Distress", "DISTRESS (M.493)"},
    {"Urgency and Safety", "URGENCY AND SAFETY (M.493)"},
    {"Routine Group and Individual", "ROUTINE GROUP AND INDIVIDUAL (M.493)"},
    {"Auto VHF", "AUTO VHF (M.493)"},
};

constexpr CallCatalogueRow CallCatalogue[CallTypeCount] = {
    // Distress alert: 20 symbols.
    {T::AlertDistressRt, "AlertDistressRt", G::Distress, "A1-4.1 ALERT", "Distress (RT)", Distress,
     {P(F::SelfId), P(F::Nature), P(F::Position), P(F::Time), S(Telephony)}, OtherCall, 0},
    // Distress acknowledgements to all ships: 27 symbols.
    {T::AckDistressRt, "AckDistressRt", G::Distress, "A1-4.2 ACK", "Distress acknowledgement RT",
     FormatAllShips,
     {S(Distress), P(F::SelfId), S(DistressAck), P(F::DistressId), P(F::Nature), P(F::Position),
      P(F::Time), S(Telephony)},
     OtherCall, 0},
    {T::AckDistressEpirb, "AckDistressEpirb", G::Distress, "A1-4.2 ACK",
     "Distress acknowledgement EPIRB", FormatAllShips,
     {S(Distress), P(F::SelfId), S(DistressAck), P(F::DistressId), S(Epirb), P(F::Position),
      P(F::Time), S(NoInformation)},
     OtherCall, 0},
    {T::AckSelfCancel, "AckSelfCancel", G::Distress, "A1-4.2 ACK", "Distress Self Cancel",
     FormatAllShips,
     {S(Distress), P(F::SelfId), S(DistressAck), P(F::SelfAsDistressId), P(F::Nature),
      P(F::Position), P(F::Time), S(Telephony)},
     OtherCall, 0},
    // Distress relays: 32 symbols when addressed, 27 to all ships.
    {T::RelayIndividualRt, "RelayIndividualRt", G::Distress, "A1-4.3 RELAY", "Individual RT",
     FormatIndividual,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), P(F::Nature),
      P(F::Position), P(F::Time), S(Telephony)},
     AckRequested, 0},
    {T::RelayMobIndividual, "RelayMobIndividual", G::Distress, "A1-4.3 RELAY", "MOB Individual",
     FormatIndividual,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), S(DistressAck),
      P(F::Position), P(F::Time), S(NoInformation)},
     AckRequested, 0},
    {T::RelayMobGroup, "RelayMobGroup", G::Distress, "A1-4.3 RELAY", "MOB Group", FormatGroup,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), S(DistressAck),
      P(F::Position), P(F::Time), S(NoInformation)},
     OtherCall, 0},
    {T::RelayGeographicArea, "RelayGeographicArea", G::Distress, "A1-4.3 RELAY", "Geographic Area",
     FormatArea,
     {P(F::Area), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), P(F::Nature),
      P(F::Position), P(F::Time), S(Telephony)},
     OtherCall, 0},
    {T::RelayAllShips, "RelayAllShips", G::Distress, "A1-4.3 RELAY", "All Ships", FormatAllShips,
     {S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), P(F::Nature), P(F::Position),
      P(F::Time), S(Telephony)},
     OtherCall, 0},
    // Distress relay acknowledgements.
    {T::RelayAckIndividualRt, "RelayAckIndividualRt", G::Distress, "A1-4.4 RELAY ACK",
     "Individual RT", FormatIndividual,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), P(F::Nature),
      P(F::Position), P(F::Time), S(Telephony)},
     AckGiven, 0},
    {T::RelayAckMobGroup, "RelayAckMobGroup", G::Distress, "A1-4.4 RELAY ACK", "MOB Group",
     FormatGroup,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), S(DistressAck),
      P(F::Position), P(F::Time), S(NoInformation)},
     AckGiven, 0},
    {T::RelayAckMobIndividual, "RelayAckMobIndividual", G::Distress, "A1-4.4 RELAY ACK",
     "MOB Individual", FormatIndividual,
     {P(F::Mmsi), S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), S(DistressAck),
      P(F::Position), P(F::Time), S(NoInformation)},
     AckGiven, 0},
    {T::RelayAckAllShips, "RelayAckAllShips", G::Distress, "A1-4.4 RELAY ACK", "All Ships",
     FormatAllShips,
     {S(Distress), P(F::SelfId), S(Distress), P(F::DistressId), P(F::Nature), P(F::Position),
      P(F::Time), S(Telephony)},
     AckGiven, 0},

    // Urgency and safety announcements to all ships: 20 symbols.
    {T::AllShipsUrgency, "AllShipsUrgency", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Urgency",
     FormatAllShips, {S(Urgency), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     OtherCall, TpOrDuplex},
    {T::AllShipsSafety, "AllShipsSafety", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Safety",
     FormatAllShips, {S(Safety), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     OtherCall, TpOrDuplex},
    {T::MedicalTransports, "MedicalTransports", G::UrgencySafety, "A1-4.5 ALL SHIPS",
     "Medical transports", FormatAllShips,
     {S(Urgency), P(F::SelfId), S(Telephony), S(MedicalTransports), P(F::Channels)}, OtherCall, 0},
    {T::NeutralCraft, "NeutralCraft", G::UrgencySafety, "A1-4.5 ALL SHIPS", "Neutral craft",
     FormatAllShips, {S(Urgency), P(F::SelfId), S(Telephony), S(NeutralCraft), P(F::Channels)},
     OtherCall, 0},
    // Individual urgency and safety calls and their answers: 25 symbols.
    {T::IndividualUrgency, "IndividualUrgency", G::UrgencySafety, "A1-4.7 INDIVIDUAL", "Urgency",
     FormatIndividual,
     {P(F::CalledId), S(Urgency), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     AckRequested, TpOrDuplex},
    {T::IndividualSafety, "IndividualSafety", G::UrgencySafety, "A1-4.7 INDIVIDUAL", "Safety",
     FormatIndividual,
     {P(F::CalledId), S(Safety), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     AckRequested, TpOrDuplex},
    {T::UrgencySafetyAck, "UrgencySafetyAck", G::UrgencySafety, "A1-4.7 INDIVIDUAL",
     "Acknowledgement", FormatIndividual,
     {P(F::CalledId), P(F::Category), P(F::SelfId), S(Telephony), S(NoInformation),
      P(F::Channels)},
     AckGiven, 0},
    {T::UrgencySafetyUnable, "UrgencySafetyUnable", G::UrgencySafety, "A1-4.7 INDIVIDUAL",
     "Unable to comply", FormatIndividual,
     {P(F::CalledId), P(F::Category), P(F::SelfId), S(Unable), P(F::Reason), P(F::Channels)},
     AckGiven, 0},
    // Position request and reply: 25 and 27 symbols.
    {T::PositionRequest, "PositionRequest", G::UrgencySafety, "A1-4.7 POSITION",
     "Position request", FormatIndividual,
     {P(F::CalledId), S(Safety), P(F::SelfId), S(PositionUpdate), S(NoInformation),
      P(F::NoChannel)},
     AckRequested, 0},
    {T::PositionReply, "PositionReply", G::UrgencySafety, "A1-4.7 POSITION", "Position reply",
     FormatIndividual,
     {P(F::CalledId), S(Safety), P(F::SelfId), S(PositionUpdate), S(NoInformation),
      P(F::ReplyPosition), P(F::ReplyTime)},
     AckGiven, 0},
    // Test call and its acknowledgement: 25 symbols.
    {T::TestCall, "TestCall", G::UrgencySafety, "A1-4.7 TEST", "Test call", FormatIndividual,
     {P(F::CalledId), S(Safety), P(F::SelfId), S(Test), S(NoInformation), P(F::NoChannel)},
     AckRequested, 0},
    {T::TestAck, "TestAck", G::UrgencySafety, "A1-4.7 TEST", "Test acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(Safety), P(F::SelfId), S(Test), S(NoInformation), P(F::NoChannel)},
     AckGiven, 0},

    // Routine individual calls and their answers: 25 symbols. A duplex request that can be
    // complied with is acknowledged with telephony, so an acknowledgement never sends duplex.
    {T::RoutineIndividual, "RoutineIndividual", G::Routine, "A1-4.9.1 INDIVIDUAL",
     "Individual call", FormatIndividual,
     {P(F::CalledId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     AckRequested, AnyMode},
    {T::RoutineAck, "RoutineAck", G::Routine, "A1-4.9.1 INDIVIDUAL", "Acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     AckGiven, TpOrData},
    {T::RoutineUnable, "RoutineUnable", G::Routine, "A1-4.9.1 INDIVIDUAL", "Unable to comply",
     FormatIndividual,
     {P(F::CalledId), S(Routine), P(F::SelfId), S(Unable), P(F::Reason), P(F::Channels)},
     AckGiven, 0},
    {T::Polling, "Polling", G::Routine, "A1-4.9.1 INDIVIDUAL", "Polling", FormatIndividual,
     {P(F::CalledId), S(Routine), P(F::SelfId), S(Polling), S(NoInformation), P(F::NoChannel)},
     AckRequested, 0},
    {T::PollingAck, "PollingAck", G::Routine, "A1-4.9.1 INDIVIDUAL", "Polling acknowledgement",
     FormatIndividual,
     {P(F::CalledId), S(Routine), P(F::SelfId), S(Polling), S(NoInformation), P(F::NoChannel)},
     AckGiven, 0},
    // Routine group call: 25 symbols.
    {T::RoutineGroup, "RoutineGroup", G::Routine, "A1-4.8 GROUP", "Group call", FormatGroup,
     {P(F::GroupId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channels)},
     OtherCall, TpOrDuplex},

    // Automatic VHF: the ship's request to a coast station and the coast station's answers
    // to the ship, 24 to 31 symbols with the telephone number.
    {T::AutoVhfRequest, "AutoVhfRequest", G::AutoVhf, "A1-4.10.1 CALL", "Request", FormatAutoVhf,
     {P(F::CoastId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     AckRequested, AnyMode},
    {T::AutoVhfAck, "AutoVhfAck", G::AutoVhf, "A1-4.10.1 CALL", "Acknowledgement", FormatAutoVhf,
     {P(F::CalledId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     AckGiven, TpOrData},
    {T::AutoVhfStartOfCall, "AutoVhfStartOfCall", G::AutoVhf, "A1-4.10.1 CALL", "Start of call",
     FormatAutoVhf,
     {P(F::CoastId), S(Routine), P(F::SelfId), P(F::Mode), S(NoInformation), P(F::Channel),
      P(F::Number)},
     OtherCall, AnyMode},
    {T::AutoVhfUnable, "AutoVhfUnable", G::AutoVhf, "A1-4.10.1 CALL", "Unable to comply",
     FormatAutoVhf,
     {P(F::CalledId), S(Routine), P(F::SelfId), S(Unable), P(F::Reason), P(F::Channel),
      P(F::Number)},
     AckGiven, 0},
    {T::AutoVhfEndOfCallRequest, "AutoVhfEndOfCallRequest", G::AutoVhf, "A1-4.10.1 END OF CALL",
     "End-of-call request", FormatAutoVhf,
     {P(F::CoastId), S(Routine), P(F::SelfId), S(EndOfCall), S(NoInformation), P(F::Channel),
      P(F::Number)},
     AckRequested, 0},
    {T::AutoVhfEndOfCallAck, "AutoVhfEndOfCallAck", G::AutoVhf, "A1-4.10.1 END OF CALL",
     "End-of-call acknowledgement", FormatAutoVhf,
     {P(F::CalledId), S(Routine), P(F::SelfId), S(EndOfCall), S(NoInformation), P(F::Duration),
      P(F::Number)},
     AckGiven, 0},
};

namespace {

// Row v - 1 is call type v, and every call fits the composer's symbols and the sequence.
constexpr bool CatalogueIsSound() {
  for (int v = 1; v <= CallTypeCount; ++v) {
    const CallCatalogueRow& row = CallCatalogue[v - 1];
    if (static_cast<int>(row.Type) != v || MaxCallLength(row) > MaxCallSymbols) return false;
  }
  return true;
}
static_assert(CatalogueIsSound());

}  // namespace

const CallCatalogueRow* FindCall(CallType type) {
  const auto v = static_cast<std::int32_t>(type);
  return v >= 1 && v <= CallTypeCount ? &CallCatalogue[v - 1] : nullptr;
}

std::uint32_t DetailsReadBy(const CallCatalogueRow& row) {
  std::uint32_t reads = 0;
  for (const CallPart& part : row.Parts) {
    const std::uint32_t bit = CallFieldBit(part.Field);
    if ((UtcTimeSentIn & bit) != 0) reads |= ReadsUtcTime;
    for (const DetailsFieldRow& field : DetailsFields) {
      if ((field.SentIn & bit) != 0) reads |= field.Reads;
    }
  }
  return reads;
}

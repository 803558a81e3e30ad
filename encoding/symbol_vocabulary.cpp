// The words and captions of the symbols, and the natures of distress.
#include "encoding/symbol_vocabulary.h"

namespace {

// Two constant tables give symbols their meaning, and a lookup reads the first of them. A row of
// the first applies in a set of places, so a symbol is found by its value and place together;
// SymbolWord scans for that pair and IsEosSymbol builds on it. A compile-time check holds the
// rules the lookup relies on, so a bad edit to the rows stops the build. The second table is read
// by list position.
constexpr std::uint8_t EitherTelecommand = InFirstTelecommand | InSecondTelecommand;

}  // namespace

// Being constexpr lets the static_assert below read the rows; the header's extern declaration
// gives the table external linkage despite that.
constexpr SymbolName SymbolNames[SymbolNameCount] = {
    {InFormat, FormatArea, "geographic area", nullptr},
    {InFormat, FormatDistress, "distress", nullptr},
    {InFormat, FormatGroup, "group", nullptr},
    {InFormat, FormatAllShips, "all ships", nullptr},
    {InFormat, FormatIndividual, "individual", nullptr},
    {InFormat, FormatAutoVhf, "automatic VHF", nullptr},

    {InCategory, CategoryRoutine, "routine", nullptr},
    {InCategory, CategorySafety, "safety", "Safety"},
    {InCategory, CategoryUrgency, "urgency", "Urgency"},
    {InCategory, CategoryDistress, "distress", nullptr},

    {EitherTelecommand, ModeTelephony, "F3E/G3E all modes telephony", "Telephony"},
    {InFirstTelecommand, ModeDuplexTelephony, "F3E/G3E duplex telephony", "Duplex telephony"},
    {InFirstTelecommand, TelecommandPolling, "polling", nullptr},
    {InFirstTelecommand, TelecommandUnableToComply, "unable to comply", nullptr},
    {InFirstTelecommand, TelecommandEndOfCall, "end of call", nullptr},
    {InFirstTelecommand, ModeData, "data", "Data"},
    {InFirstTelecommand, TelecommandDistressAck, "distress acknowledgement", nullptr},
    {InFirstTelecommand, TelecommandDistressRelay, "distress relay", nullptr},
    {InFirstTelecommand, TelecommandTest, "test", nullptr},
    {InFirstTelecommand, TelecommandPositionUpdate,
     "ship position or location registration updating", nullptr},
    {InSecondTelecommand, TelecommandNeutralCraft,
     "ships and aircraft of States not parties to an armed conflict", nullptr},
    {InSecondTelecommand, TelecommandMedicalTransports, "medical transports", nullptr},
    {EitherTelecommand, NoInformation, "no information", nullptr},

    // The records print the reasons in lower case, the dialog's list as captions.
    {InReason, FirstReason, "no reason given", "No reason given"},
    {InReason, 101, "congestion at maritime switching centre",
     "Congestion at maritime switching centre"},
    {InReason, 102, "busy", "Busy"},
    {InReason, 103, "queue indication", "Queue indication"},
    {InReason, 104, "station barred", "Station barred"},
    {InReason, 105, "no operator available", "No operator available"},
    {InReason, 106, "operator temporarily unavailable", "Operator temporarily unavailable"},
    {InReason, 107, "equipment disabled", "Equipment disabled"},
    {InReason, 108, "unable to use proposed channel", "Unable to use proposed channel"},
    {InReason, LastReason, "unable to use proposed mode", "Unable to use proposed mode"},

    {InEos, EosAckRequested, "acknowledgement requested", nullptr},
    {InEos, EosAckGiven, "acknowledgement given", nullptr},
    {InEos, EosOtherCall, "other call", nullptr},
};

namespace {

// Every row filled, each symbol named at most once in a place, and the reasons run from
// FirstReason to LastReason without a gap.
constexpr bool NamesAreSound() {
  int reasons = 0;
  for (int i = 0; i < SymbolNameCount; ++i) {
    const SymbolName& n = SymbolNames[i];
    // A row left out of the initialiser is zero-filled, so a SymbolNameCount larger than the rows
    // written fails here.
    if (n.Places == 0 || n.Word == nullptr) return false;
    for (int j = 0; j < i; ++j) {
      // Equal values may share the table if their place sets are disjoint: 110 has a row each as
      // category, first telecommand and second telecommand.
      if (SymbolNames[j].Symbol == n.Symbol && (SymbolNames[j].Places & n.Places) != 0) {
        return false;
      }
    }
    if ((n.Places & InReason) != 0) {
      // The fourth reason row is met with reasons at 3, so it must be 103; a gap or a swapped pair
      // fails.
      if (n.Symbol != FirstReason + reasons) return false;
      ++reasons;
    }
  }
  // Catches reasons missing at the end, which the loop cannot see: 109 - 100 + 1 asks for ten.
  return reasons == LastReason - FirstReason + 1;
}
static_assert(NamesAreSound());

}  // namespace

// With a single place at most one row can match, so row order does not affect the result: 110
// gives "urgency" in InCategory but "distress acknowledgement" in InFirstTelecommand.
const char* SymbolWord(SymbolPlace place, DscSymbol symbol) {
  for (const SymbolName& n : SymbolNames) {
    if ((n.Places & place) != 0 && n.Symbol == symbol) return n.Word;
  }
  return nullptr;
}

// Since no row has a null word, nullptr means only that no InEos row exists; adding such a row
// also widens this test.
bool IsEosSymbol(DscSymbol symbol) { return SymbolWord(InEos, symbol) != nullptr; }

// Symbols cannot be computed from the position: index 10 is 110, but index 11 is 112. Reordering
// rows changes what a stored NatureIndex means.
const NatureOfDistressEntry NatureOfDistress[NatureOfDistressCount] = {
    {"Fire, explosion", 100},
    {"Flooding", 101},
    {"Collision", 102},
    {"Grounding", 103},
    {"Listing, in danger of capsizing", 104},
    {"Sinking", 105},
    {"Disabled and adrift", 106},
    {"Undesignated distress", 107},
    {"Abandoning ship", 108},
    {"Piracy/armed robbery attack", 109},
    {"Man overboard", NatureManOverboard},
    {"EPIRB emission", NatureEpirbEmission},
};

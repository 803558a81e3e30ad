// The symbol vocabulary: every symbol value the program gives a meaning, named once; one table
// of the words the decode records print for them and the captions the dialogs' lists show;
// the natures of distress; and the VHF channel rule. The catalogue, the encoders, the receiver
// and the front ends all take their symbols from here.
#pragma once

#include <cstdint>

#include "encoding/dsc_symbol.h"

// Format specifiers, sent twice at the head of a call.
inline constexpr DscSymbol FormatArea = 102;
inline constexpr DscSymbol FormatDistress = 112;
inline constexpr DscSymbol FormatGroup = 114;
inline constexpr DscSymbol FormatAllShips = 116;
inline constexpr DscSymbol FormatIndividual = 120;
inline constexpr DscSymbol FormatAutoVhf = 123;

// Categories, before the own identity.
inline constexpr DscSymbol CategoryRoutine = 100;
inline constexpr DscSymbol CategorySafety = 108;
inline constexpr DscSymbol CategoryUrgency = 110;
inline constexpr DscSymbol CategoryDistress = 112;

// First telecommands. The Mode field takes the three Mode... ones; telephony is also the
// distress alert's kind of subsequent communication and a second telecommand.
inline constexpr DscSymbol ModeTelephony = 100;  // F3E/G3E, all modes telephony
inline constexpr DscSymbol ModeDuplexTelephony = 101;
inline constexpr DscSymbol TelecommandPolling = 103;
inline constexpr DscSymbol TelecommandUnableToComply = 104;
inline constexpr DscSymbol TelecommandEndOfCall = 105;
inline constexpr DscSymbol ModeData = 106;
inline constexpr DscSymbol TelecommandDistressAck = 110;
inline constexpr DscSymbol TelecommandDistressRelay = 112;
inline constexpr DscSymbol TelecommandTest = 118;
inline constexpr DscSymbol TelecommandPositionUpdate = 121;

// Second telecommands. After "unable to comply" the second telecommand is the reason, one of
// FirstReason to LastReason.
inline constexpr DscSymbol TelecommandNeutralCraft = 110;
inline constexpr DscSymbol TelecommandMedicalTransports = 111;
inline constexpr DscSymbol FirstReason = 100;
inline constexpr DscSymbol LastReason = 109;
// The reason a station gives for a proposed channel it cannot use.
inline constexpr DscSymbol ReasonProposedChannel = 108;

// The second telecommand when the first says all, and every symbol of a channel element, a
// declined position or a call's unused channels.
inline constexpr DscSymbol NoInformation = 126;

// End-of-sequence characters.
inline constexpr DscSymbol EosAckRequested = 117;
inline constexpr DscSymbol EosAckGiven = 122;
inline constexpr DscSymbol EosOtherCall = 127;

// Inside the fields: a position of no information (five times), the time that goes with it
// (twice), the first symbol of a VHF channel element (HM 9, TM 0), and the indicator that
// leads a telephone number of an odd or an even count of digits.
inline constexpr DscSymbol UnknownPosition = 99;
inline constexpr DscSymbol UnknownTime = 88;
inline constexpr DscSymbol VhfChannel = 90;
inline constexpr DscSymbol OddNumber = 105;
inline constexpr DscSymbol EvenNumber = 106;

// Phasing: the DX phasing character, and the RX phasing character of position 1; each later
// RX phasing position takes one less (transmit_sequence.h lays them out).
inline constexpr DscSymbol DxPhasing = 125;
inline constexpr DscSymbol FirstRxPhasing = 111;

// Where a symbol stands in a call, as a set: one value means different things in different
// places (110 is the urgency category, the distress acknowledgement and the neutral craft).
enum SymbolPlace : std::uint8_t {
  InFormat = 1u << 0,
  InCategory = 1u << 1,
  InFirstTelecommand = 1u << 2,
  InSecondTelecommand = 1u << 3,  // other than a reason
  InReason = 1u << 4,             // the second telecommand after "unable to comply"
  InEos = 1u << 5,
};

struct SymbolName {
  std::uint8_t Places;  // the SymbolPlace set where the symbol means this
  DscSymbol Symbol;
  const char* Word;     // as the decode records print it: "unable to comply"
  const char* Caption;  // as a dialog's list shows it; nullptr where no list offers it
};

inline constexpr int SymbolNameCount = 36;

// Row by row in the order of the dialogs' lists: within a place, by symbol.
extern const SymbolName SymbolNames[SymbolNameCount];

// The word of `symbol` where it stands in `place`, or nullptr when it has none there.
const char* SymbolWord(SymbolPlace place, DscSymbol symbol);

// Whether `symbol` is an end-of-sequence character.
bool IsEosSymbol(DscSymbol symbol);

// The natures of distress, in the order of the dialog's list, so a list position is a
// message record's NatureIndex. Two of them the catalogue's rows fix (man overboard in the
// relays of a man overboard, the EPIRB emission in its acknowledgement).
inline constexpr DscSymbol NatureManOverboard = 110;
inline constexpr DscSymbol NatureEpirbEmission = 112;

struct NatureOfDistressEntry {
  const char* Caption;
  DscSymbol Symbol;
};

inline constexpr int NatureOfDistressCount = 12;
extern const NatureOfDistressEntry NatureOfDistress[NatureOfDistressCount];

// The VHF channel rule. A channel T U is one of the VHF channels 01 to 28 and 60 to 88.
constexpr bool IsVhfChannel(int channel) {
  return (channel >= 1 && channel <= 28) || (channel >= 60 && channel <= 88);
}

// A channel number M H T U as a channel element carries it: M 0 (as in the Radio
// Regulations), 1 (the ship's transmit frequency as simplex) or 2 (the coast station's),
// H 0, and T U a VHF channel.
constexpr bool IsVhfChannelNumber(int number) {
  return number >= 0 && number / 1000 <= 2 && number / 100 % 10 == 0 &&
         IsVhfChannel(number % 100);
}

// The channel that carries DSC itself, which the dialogs' channel lists leave out.
inline constexpr int DscChannel = 70;

// What the station's files share inside it: the bookkeeping of the procedures
// (procedures.cpp), the transmitter's prioritised wait (transmitter.cpp) and the received
// calls (received.cpp). Not for the station's callers: station.h is its interface.
#pragma once

#include <cstdint>

#include "decoding/call_parser.h"
#include "encoding/message_details.h"
#include "station/replies.h"
#include "station/station.h"

namespace station_internal {

// procedures.cpp
bool SameId(const char* a, const char* b);
void Emit(StationActions& a, ActionKind kind, std::int64_t at, std::int32_t procedure,
          AlarmKind alarm = AlarmKind::None, StationWarning warning = StationWarning::None,
          EndedBy by = EndedBy::None);
void Warn(Station& s, StationActions& a, std::int32_t procedure, StationWarning warning);
Procedure* Running(Station& s, std::int32_t id);
int RunningCount(const Station& s);
bool IsDistressKind(ProcedureKind kind);
bool IsSending(ProcedureKind kind);
bool ObjectiveReached(const Procedure& p);
// The procedure's options set anew, and ProcedureChanged.
void Changed(Station& s, Procedure& p, StationActions& a);
void Touch(Station& s, Procedure& p);
void Record(Station& s, Procedure& p, bool sent, CallType type, const DscSymbol* symbols,
            std::int32_t count);
void StopAlarm(Station& s, Procedure& p, StationActions& a);
void StartAlarm(Station& s, Procedure& p, AlarmKind alarm, StationActions& a);
void EndProcedure(Station& s, Procedure& p, EndedBy by, StationActions& a);
// The active procedure: `p` (nullptr: none, every procedure on hold), with ProcedureChanged
// for the one put on hold; the caller reports the change of `p`.
void SetActive(Station& s, Procedure* p, StationActions& a);
// Its communication is under way: a communications procedure, or a call proposing
// subsequent communication that was acknowledged as able to comply.
bool InCommunication(const Procedure& p);
// An automatic acknowledgement that waits for the transmitter: another procedure is active.
bool WaitsForActive(const Station& s, const Procedure& p);
// Whether a procedure of `kind` may start: the reserve is for distress events only.
bool RoomFor(const Station& s, ProcedureKind kind);
Procedure* NewProcedure(Station& s, ProcedureKind kind, StationActions& a);

// transmitter.cpp
bool CarriesOurPosition(CallType type);
void Queue(Station& s, Procedure& p, CallType type, const MessageDetails& details,
           const UtcTime* utc);
void RunTransmitter(Station& s, StationActions& a);
std::int64_t TransmitterDue(const Station& s);

// received.cpp
bool CanUseChannel(const StationConfig& c, const char* text);
const char* DistressIdentity(const DecodedCall& c);
bool ForUs(const StationConfig& c, const DecodedCall& call);
const char* Answer(Station& s, Procedure& p, const ReplyChoice& choice);
void ReceiveDistress(Station& s, const DecodedCall& call, bool clean, StationActions& a);
void ReceiveNonDistress(Station& s, const DecodedCall& call, bool clean, StationActions& a);

}  // namespace station_internal

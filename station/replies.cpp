// The answers to the calls that ask for one, and their details composed from the received call.
#include "station/replies.h"

#include <cstdio>

#include "encoding/symbol_vocabulary.h"
#include "station/station.h"

namespace {
using T = CallType;
}  // namespace

const ReplyRow ReplyRows[ReplyRowCount] = {
    {T::TestCall, T::TestAck, T::None, AutoAckTest, false},
    {T::Polling, T::PollingAck, T::None, AutoAckPolling, false},
    // Unable: the position reply that declines.
    {T::PositionRequest, T::PositionReply, T::PositionReply, AutoAckPositionRequest, false},
    {T::IndividualUrgency, T::UrgencySafetyAck, T::UrgencySafetyUnable, 0, true},
    {T::IndividualSafety, T::UrgencySafetyAck, T::UrgencySafetyUnable, 0, true},
    {T::RoutineIndividual, T::RoutineAck, T::RoutineUnable, 0, true},
    {T::AutoVhfRequest, T::AutoVhfAck, T::AutoVhfUnable, 0, true},
    // Asked on the working channel at the end of the call we set up: acknowledged with the
    // call's duration, by itself (received.cpp).
    {T::AutoVhfEndOfCallRequest, T::AutoVhfEndOfCallAck, T::None, 0, false},
    {T::AlertDistressRt, T::AckDistressRt, T::None, AutoAckDistress, false},
    {T::RelayIndividualRt, T::RelayAckIndividualRt, T::None, 0, false},
    {T::RelayMobIndividual, T::RelayAckMobIndividual, T::None, 0, false},
    // Asks for nothing, as the alert does; a station may acknowledge it all the same, after
    // the warnings of a call not individually addressed (and by a ship).
    {T::RelayAllShips, T::RelayAckAllShips, T::None, 0, false},
};

const ReplyRow* FindReply(CallType request) {
  for (const ReplyRow& row : ReplyRows) {
    if (row.Request == request) return &row;
  }
  return nullptr;
}

bool Answers(CallType request, CallType answer) {
  const ReplyRow* row = FindReply(request);
  return row != nullptr && answer != CallType::None &&
         (answer == row->Able || answer == row->Unable);
}

bool IsUnableAnswer(const DecodedCall& answer) {
  return answer.FirstTelecommand == TelecommandUnableToComply ||
         (answer.Type == CallType::PositionReply && answer.Position.Declined);
}

void WritePosition(const DecodedPosition& p, MessageDetails& d) {
  if (!p.Known) {
    CopyField(d.LatDeg, "99");
    CopyField(d.LatMin, "99");
    CopyField(d.LonDeg, "999");
    CopyField(d.LonMin, "99");
    return;
  }
  // Two digits each, three for the longitude's degrees (positions are never negative).
  const auto digits = [](int value, unsigned most) { return static_cast<unsigned>(value) % most; };
  std::snprintf(d.LatDeg, sizeof d.LatDeg, "%02u", digits(p.LatitudeDegrees, 100));
  std::snprintf(d.LatMin, sizeof d.LatMin, "%02u", digits(p.LatitudeMinutes, 100));
  std::snprintf(d.LonDeg, sizeof d.LonDeg, "%03u", digits(p.LongitudeDegrees, 1000));
  std::snprintf(d.LonMin, sizeof d.LonMin, "%02u", digits(p.LongitudeMinutes, 100));
  const bool north = p.Quadrant == 0 || p.Quadrant == 1;
  const bool west = p.Quadrant == 1 || p.Quadrant == 3;
  d.LatNorth = north ? 1 : 0;
  d.LatSouth = north ? 0 : 1;
  d.LonWest = west ? 1 : 0;
  d.LonEast = west ? 0 : 1;
}

CallType ReplyDetails(const DecodedCall& call, const char* selfId, const DecodedPosition& position,
                      const UtcTime& utc, const ReplyChoice& choice, MessageDetails& d,
                      UtcTime& replyUtc) {
  const ReplyRow* row = FindReply(call.Type);
  if (row == nullptr) return CallType::None;
  const CallType type = choice.Unable ? row->Unable : row->Able;
  if (type == CallType::None) return CallType::None;

  // What the answer does not send keeps the built-in defaults, as a dialog or the command
  // line starts from them.
  ResetMessageDetails(d);
  CopyField(d.SelfId, selfId);
  CopyField(d.CalledId, call.SelfId);
  CopyField(d.Mmsi, call.SelfId);  // a relay is acknowledged to the station relaying
  d.Category = call.Category;
  CopyField(d.Number, call.Number);
  d.Reason = choice.Reason;
  replyUtc = utc;

  // The channels stay as proposed: the caller's first element is our receive channel, its
  // second our transmit channel, and so are the first and second of our answer.
  const bool change = choice.Channel[0] != '\0';
  CopyField(d.Channel, change ? choice.Channel : call.Channel);
  CopyField(d.TxChannel, change ? choice.TxChannel : call.TxChannel);
  // A duplex request we comply with is acknowledged with telephony.
  d.Mode = call.FirstTelecommand == ModeDuplexTelephony ? ModeTelephony : call.FirstTelecommand;
  if (choice.Mode != 0) d.Mode = choice.Mode;

  if (type == CallType::AutoVhfEndOfCallAck) {
    const std::int32_t most = 99 * 3600 + 59 * 60 + 59;
    const std::int32_t t = choice.DurationS < 0 ? 0 : choice.DurationS > most ? most : choice.DurationS;
    std::snprintf(d.DurationHours, sizeof d.DurationHours, "%02d", t / 3600);
    std::snprintf(d.DurationMinutes, sizeof d.DurationMinutes, "%02d", t / 60 % 60);
    std::snprintf(d.DurationSeconds, sizeof d.DurationSeconds, "%02d", t % 60);
  }
  if (call.Type == CallType::PositionRequest) {
    d.Refuse = choice.Unable ? 1 : 0;
    WritePosition(position, d);
  }
  if (call.Format == FormatDistress || call.Category == CategoryDistress) {
    CopyField(d.DistressId, call.Type == CallType::AlertDistressRt ? call.SelfId : call.DistressId);
    for (int i = 0; i < NatureOfDistressCount; ++i) {
      if (NatureOfDistress[i].Symbol == call.Nature) {
        d.NatureIndex = i;
        CopyField(d.NatureText, NatureOfDistress[i].Caption);
      }
    }
    // The acknowledgement repeats the alert's position and its time; an alert with a
    // position but no time (88 88) gets ours.
    WritePosition(call.Position, d);
    if (call.Time.Known) replyUtc = UtcTime{call.Time.Hour, call.Time.Minute, 0};
  }
  return type;
}

// The station tests' helpers: identities, calls as the receiver hands them over, and a
// station with everything it has answered so far.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "encoding/prepared_call.h"
#include "encoding/symbol_vocabulary.h"
#include "station/station.h"


inline constexpr const char* Us = "211000001";      // our ship
inline constexpr const char* Ship = "232000002";    // another ship
inline constexpr const char* Coast = "002320003";   // a coast station
inline constexpr const char* UsCoast = "002110000"; // ourselves as a coast station
inline constexpr UtcTime Noon{12, 0, 0};            // the UTC time at 0 ms in every test

// 54 30 N, 010 15 E: as a position and as the command line's --lat 54:30:N --lon 010:15:E.
inline DecodedPosition OurPosition() {
  DecodedPosition p{};
  p.Known = true;
  p.Quadrant = 0;
  p.LatitudeDegrees = 54, p.LatitudeMinutes = 30;
  p.LongitudeDegrees = 10, p.LongitudeMinutes = 15;
  return p;
}

inline void SetPositionFields(MessageDetails& d, const char* latDeg, const char* latMin, bool north,
                       const char* lonDeg, const char* lonMin, bool west) {
  CopyField(d.LatDeg, latDeg);
  CopyField(d.LatMin, latMin);
  d.LatNorth = north, d.LatSouth = !north;
  CopyField(d.LonDeg, lonDeg);
  CopyField(d.LonMin, lonMin);
  d.LonWest = west, d.LonEast = !west;
}

// The details as the command line starts them, from `self` to `to` (the called station, or the
// coast station of an automatic VHF call).
inline MessageDetails Details(const char* self, const char* to) {
  MessageDetails d{};
  ResetMessageDetails(d);
  CopyField(d.SelfId, self);
  CopyField(d.CalledId, to);
  CopyField(d.CoastId, to);
  return d;
}

// A call as the receiver hands it over.
inline DecodedCall Heard(CallType type, const MessageDetails& d, UtcTime utc = Noon) {
  const PreparedCall c = PrepareCall(type, d, utc);
  EXPECT_EQ(c.Refusal, nullptr) << c.Refusal;
  return ParseCall(c.Symbols.Symbols, c.Symbols.Count);
}

inline std::vector<int> SymbolsOf(const CallSymbols& c) { return {c.Symbols, c.Symbols + c.Count}; }

inline std::vector<int> Expected(CallType type, const MessageDetails& d, UtcTime utc) {
  const PreparedCall c = PrepareCall(type, d, utc);
  EXPECT_EQ(c.Refusal, nullptr) << c.Refusal;
  return SymbolsOf(c.Symbols);
}

struct Sent {
  std::int64_t AtMs;
  std::int32_t Procedure;
  CallType Type;
  std::vector<int> Symbols;
};

// A station and everything it has answered so far.
struct Harness {
  Station S{};
  StationActions A{};
  std::vector<StationAction> Log;
  std::vector<Sent> Calls;

  explicit Harness(const StationConfig& config) {
    const char* refusal = InitStation(S, config, 0);
    EXPECT_EQ(refusal, nullptr) << refusal;
  }

  void Take() {
    for (int i = 0; i < A.Count; ++i) {
      Log.push_back(A.Items[i]);
      if (A.Items[i].Kind == ActionKind::Transmit) {
        const DecodedCall c = ParseCall(A.Sent.Symbols.Symbols, A.Sent.Symbols.Count);
        Calls.push_back({A.Items[i].AtMs, A.Items[i].Procedure, c.Type, SymbolsOf(A.Sent.Symbols)});
      }
    }
  }
  void Receive(const DecodedCall& call, std::int64_t at, bool clean = true) {
    StationReceive(S, call, clean, at, A);
    Take();
  }
  void Channel(bool busy, std::int64_t at) {
    StationChannel(S, busy, at, A);
    Take();
  }
  std::int32_t Send(CallType type, const MessageDetails& d, std::int64_t at) {
    const StartedCall started = StationSend(S, type, d, at, A);
    EXPECT_EQ(started.Refusal, nullptr) << started.Refusal;
    Take();
    return started.Procedure;
  }
  const char* Choose(OperatorChoice c, std::int64_t at) {
    const char* refusal = StationChoose(S, c, at, A);
    Take();
    return refusal;
  }
  // Ticks as a caller does, at each time the station asks for, up to `at`.
  void RunUntil(std::int64_t at) {
    for (std::int64_t next = StationNextTickMs(S); next >= 0 && next <= at;
         next = StationNextTickMs(S)) {
      StationTick(S, next, A);
      Take();
    }
    StationTick(S, at, A);
    Take();
  }
  int Count(ActionKind kind, AlarmKind alarm = AlarmKind::None) const {
    int n = 0;
    for (const StationAction& a : Log) {
      n += a.Kind == kind && (alarm == AlarmKind::None || a.Alarm == alarm) ? 1 : 0;
    }
    return n;
  }
  bool Warned(StationWarning w) const {
    for (const StationAction& a : Log) {
      if (a.Kind == ActionKind::Warning && a.Warning == w) return true;
    }
    return false;
  }
  const Procedure& Only() const {
    const Procedure* found = nullptr;
    int n = 0;
    for (const Procedure& p : S.Procedures) {
      if (p.Id != 0) found = &p, ++n;
    }
    EXPECT_EQ(n, 1);
    static const Procedure none{};
    return found != nullptr ? *found : none;
  }
};

inline StationConfig ShipConfig(std::uint32_t autoAck = 0) {
  StationConfig c = DefaultStationConfig(Us);
  c.Position = OurPosition();
  c.AutoAck = autoAck;
  c.UtcAtZero = Noon;
  c.Seed = 7;
  return c;
}

inline StationConfig CoastConfig(std::uint32_t autoAck = 0) {
  StationConfig c = ShipConfig(autoAck);
  CopyField(c.SelfId, UsCoast);
  c.Role = StationRole::Coast;
  return c;
}

inline OperatorChoice Pick(Choice kind, std::int32_t procedure, bool confirmed = false) {
  OperatorChoice c{};
  c.Kind = kind;
  c.Procedure = procedure;
  c.Confirmed = confirmed;
  return c;
}

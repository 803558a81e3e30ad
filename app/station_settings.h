// The station's settings as the operator keeps them between runs: our identity, ship or coast
// station, our position, the automatic acknowledgements and the sound input, as a plain value
// written to and read from a store of text keys that each front end gives (QSettings, the
// registry, an INI file beside the program).
#pragma once

#include <cstdint>
#include <string>

#include "station/station.h"

inline constexpr int InputNameSize = 256;

struct StationSettings {
  char SelfId[IdentityTextSize];  // empty until the operator gives one
  StationRole Role;
  DecodedPosition Position;  // Known false: none given
  std::uint32_t AutoAck;     // AutoAckFlag set
  char Input[InputNameSize];  // the sound input's name; empty for the system's default
};

// No identity, a ship at no known position, the polling, position request and test calls
// acknowledged by themselves, the default input.
StationSettings DefaultStationSettings();

// A store of text values by key ("Station/SelfId"), which the front end implements.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value of `key`; false when the store has none.
  virtual bool Read(const char* key, std::string& value) const = 0;
  virtual void Write(const char* key, const std::string& value) = 0;
};

// Writes every setting.
void SaveStationSettings(const StationSettings& settings, SettingsStore& store);

// The settings the store holds; each one it lacks, or holds in a form not written by
// SaveStationSettings, is its default.
StationSettings LoadStationSettings(const SettingsStore& store);

// "54 30 N 010 30 E" for a known position, "" for none; and back: false for a text that is
// neither, or a position not on the globe (latitude to 90 degrees, longitude to 180, minutes
// below 60).
std::string PositionSettingText(const DecodedPosition& position);
bool ReadPositionSetting(const std::string& text, DecodedPosition& position);

// The station's settings under their keys.
#include "app/station_settings.h"

#include <cstdio>
#include <cstring>

#include "encoding/message_details.h"

namespace {

// Keeps the station's settings as text under five keys and reads them back. Loading starts from
// the defaults and replaces each one only when its stored text passes a check, so one bad value
// leaves the others usable. Saving writes the forms that loading accepts; a change to one side
// needs the same change to the other.
constexpr char SelfIdKey[] = "Station/SelfId";
constexpr char RoleKey[] = "Station/Role";
constexpr char PositionKey[] = "Station/Position";
constexpr char AutoAckKey[] = "Station/AutoAck";
constexpr char InputKey[] = "Station/Input";

// Saving drops flags outside this mask, and loading refuses a number that has one.
constexpr std::uint32_t KnownAutoAcks = AutoAckPolling | AutoAckPositionRequest | AutoAckTest |
                                        AutoAckUnusableChannel | AutoAckDistress;

bool NineDigits(const std::string& text) {
  if (text.size() != 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

StationSettings DefaultStationSettings() {
  StationSettings s{};
  s.Role = StationRole::Ship;
  s.AutoAck = AutoAckPolling | AutoAckPositionRequest | AutoAckTest;
  return s;
}

// Quadrant 2 and up is south, odd is west: quadrant 3 with 5°07' and 12°30' gives "05 07 S 012 30
// W". An unknown position gives empty text, which ReadPositionSetting refuses.
std::string PositionSettingText(const DecodedPosition& p) {
  if (!p.Known) return "";
  char text[40];
  std::snprintf(text, sizeof text, "%02d %02d %c %03d %02d %c", p.LatitudeDegrees,
                p.LatitudeMinutes, p.Quadrant >= 2 ? 'S' : 'N', p.LongitudeDegrees,
                p.LongitudeMinutes, p.Quadrant == 1 || p.Quadrant == 3 ? 'W' : 'E');
  return text;
}

bool ReadPositionSetting(const std::string& text, DecodedPosition& position) {
  int latD = 0, latM = 0, lonD = 0, lonM = 0, end = 0;
  char ns = 0, ew = 0;
  // %n stores the characters read and is not among the 6 conversions; comparing it with the size
  // refuses trailing text.
  if (std::sscanf(text.c_str(), "%3d %2d %c %3d %2d %c%n", &latD, &latM, &ns, &lonD, &lonM, &ew,
                  &end) != 6 ||
      static_cast<std::size_t>(end) != text.size()) {
    return false;
  }
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  if (latD < 0 || latM < 0 || latM > 59 || lonD < 0 || lonM < 0 || lonM > 59) return false;
  // Compared in minutes, so 90 00 (5400) passes and 90 01 (5401) does not.
  if (latD * 60 + latM > 90 * 60 || lonD * 60 + lonM > 180 * 60) return false;
  DecodedPosition p{};
  p.Present = true;
  p.Known = true;
  p.Quadrant = (ns == 'S' ? 2 : 0) + (ew == 'W' ? 1 : 0);
  p.LatitudeDegrees = latD;
  p.LatitudeMinutes = latM;
  p.LongitudeDegrees = lonD;
  p.LongitudeMinutes = lonM;
  // Written only after every check, so refused text leaves the caller's position as it was.
  position = p;
  return true;
}

void SaveStationSettings(const StationSettings& s, SettingsStore& store) {
  store.Write(SelfIdKey, s.SelfId);
  store.Write(RoleKey, s.Role == StationRole::Coast ? "coast" : "ship");
  store.Write(PositionKey, PositionSettingText(s.Position));
  store.Write(AutoAckKey, std::to_string(s.AutoAck & KnownAutoAcks));
  store.Write(InputKey, s.Input);
}

StationSettings LoadStationSettings(const SettingsStore& store) {
  StationSettings s = DefaultStationSettings();
  std::string v;
  if (store.Read(SelfIdKey, v) && NineDigits(v)) CopyField(s.SelfId, v.c_str());
  if (store.Read(RoleKey, v) && (v == "ship" || v == "coast")) {
    s.Role = v == "coast" ? StationRole::Coast : StationRole::Ship;
  }
  if (store.Read(PositionKey, v)) ReadPositionSetting(v, s.Position);
  // One to three digits only, so std::stoul can neither throw nor overflow.
  if (store.Read(AutoAckKey, v) && !v.empty() && v.size() <= 3 &&
      v.find_first_not_of("0123456789") == std::string::npos) {
    const auto flags = static_cast<std::uint32_t>(std::stoul(v));
    // A number with an unknown flag is refused whole, and the default flags stay.
    if ((flags & ~KnownAutoAcks) == 0) s.AutoAck = flags;
  }
  // Strictly shorter than the field, which leaves room for the ending zero; a longer name is
  // passed over, not cut.
  if (store.Read(InputKey, v) && v.size() < sizeof s.Input) {
    CopyField(s.Input, v.c_str());
  }
  return s;
}

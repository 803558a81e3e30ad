// The message details' defaults.
#include "encoding/message_details.h"

#include <cstring>

void CopyField(char* field, int size, const char* text) {
  // Without this, size - 1 could turn negative and become a huge length in the cast below.
  if (size <= 0) return;
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<std::size_t>(size - 1)) n = static_cast<std::size_t>(size - 1);
  if (n > 0) std::memcpy(field, text, n);
  // Clearing the whole rest ends the text and removes what a longer earlier text left behind; a
  // null `text` thus empties the field.
  std::memset(field + n, 0, static_cast<std::size_t>(size) - n);
}

bool PositionIsUnknown(const MessageDetails& d) {
  // The texts are compared, not their values, so all four must be typed in full; CheckDetails then
  // skips the value checks of the position.
  return std::strcmp(d.LatDeg, "99") == 0 && std::strcmp(d.LatMin, "99") == 0 &&
         std::strcmp(d.LonDeg, "999") == 0 && std::strcmp(d.LonMin, "99") == 0;
}

void ResetMessageDetails(MessageDetails& d) {
  // Zeroes everything first: Channel and TxChannel are not set below and so stay empty, which
  // EncodeChannel codes as NoInformation.
  d = MessageDetails{};
  CopyField(d.SelfId, "123456789");
  CopyField(d.DistressId, "987654321");
  CopyField(d.Mmsi, "135792468");
  // NatureText and NatureIndex name the same nature and must change together.
  CopyField(d.NatureText, NatureOfDistress[DefaultNatureIndex].Caption);
  d.NatureIndex = DefaultNatureIndex;
  CopyField(d.LatDeg, "34");
  CopyField(d.LatMin, "00");
  d.LatNorth = 0;
  d.LatSouth = 1;
  CopyField(d.LonDeg, "018");
  CopyField(d.LonMin, "00");
  d.LonWest = 0;
  d.LonEast = 1;
  CopyField(d.AreaLat, "22");
  CopyField(d.AreaLon, "016");
  d.AreaNorth = 0;
  d.AreaSouth = 1;
  d.AreaWest = 0;
  d.AreaEast = 1;
  CopyField(d.AreaHeight, "12");
  CopyField(d.AreaWidth, "16");
  CopyField(d.CalledId, "234567890");
  CopyField(d.GroupId, "023456789");
  CopyField(d.CoastId, "002345678");
  d.Mode = ModeTelephony;
  d.Category = CategorySafety;
  d.Reason = FirstReason;
  d.Refuse = 0;
  CopyField(d.Number, "0012345");
  CopyField(d.DurationHours, "00");
  CopyField(d.DurationMinutes, "05");
  CopyField(d.DurationSeconds, "30");
}

// Refusal of identities of the wrong form, of numeric fields with a sign, of positions
// off the globe, and of channels, modes, categories, reasons, numbers and durations that
// the call cannot carry.
#include "encoding/details_validation.h"

#include "encoding/field_encoders.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly nine: the field holds a tenth character, which the encoder would leave out.
bool IsNineDigits(const char* identity) {
  for (int i = 0; i < 9; ++i) {
    if (!IsDigit(identity[i])) return false;
  }
  return identity[9] == '\0';
}

bool IsGroupIdentity(const char* identity) {
  return IsNineDigits(identity) && identity[0] == '0' && identity[1] != '0';
}

bool IsCoastIdentity(const char* identity) {
  return IsNineDigits(identity) && identity[0] == '0' && identity[1] == '0';
}

// A sign where the text-to-number rule would take one, after leading white space.
bool HoldsSign(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  return *text == '+' || *text == '-';
}

// Digits only (none is 0) and at most `limit`.
bool IsNumberUpTo(const char* text, long limit) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (!IsDigit(*p)) return false;
  }
  return TextToNumber(text) <= limit;
}

using R = RefusedDetail;

struct Numeric {
  const char* Text;
  const char* Refusal;
  RefusedDetail Detail;
};

template <int N>
DetailsRefusal FirstSigned(const Numeric (&fields)[N]) {
  for (const Numeric& f : fields) {
    if (HoldsSign(f.Text)) return {f.Refusal, f.Detail};
  }
  return {};
}

// The geographic sense of a position or an area corner as typed, by the text-to-number
// rule (an empty field is 0): degrees up to `maxDegrees`, minutes 0 to 59, and no minutes
// at the pole or at 180 degrees. The encoders code any value that fits the field.
struct Coordinate {
  RefusedDetail Detail;
  const char* Degrees;
  const char* Minutes;  // nullptr for an area corner, which has none
  long MaxDegrees;
  const char* DegreesRefusal;
  const char* MinutesRefusal;
  const char* AtLimitRefusal;
};

template <int N>
DetailsRefusal FirstOutOfRange(const Coordinate (&coordinates)[N]) {
  for (const Coordinate& c : coordinates) {
    const long degrees = TextToNumber(c.Degrees);
    if (degrees > c.MaxDegrees) return {c.DegreesRefusal, c.Detail};
    if (c.Minutes == nullptr) continue;
    const long minutes = TextToNumber(c.Minutes);
    if (minutes > 59) return {c.MinutesRefusal, c.Detail};
    if (degrees == c.MaxDegrees && minutes != 0) return {c.AtLimitRefusal, c.Detail};
  }
  return {};
}

// "Call type must be 1 to " and CallTypeCount, made when the program is built.
struct CallTypeRefusalText {
  char Text[32];
};

constexpr CallTypeRefusalText MakeCallTypeRefusal() {
  CallTypeRefusalText refusal{};
  const char head[] = "Call type must be 1 to ";
  int n = 0;
  for (const char c : head) {
    if (c != '\0') refusal.Text[n++] = c;
  }
  char digits[8] = {};
  int count = 0;
  for (int v = CallTypeCount; v > 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
  while (count > 0) refusal.Text[n++] = digits[--count];
  return refusal;
}

constexpr CallTypeRefusalText CallTypeRefusal = MakeCallTypeRefusal();

const char* ModeRefusal(std::uint8_t allowed) {
  if (allowed == (AllowsTelephony | AllowsDuplex)) {
    return "Mode must be telephony or duplex telephony for this call";
  }
  if (allowed == (AllowsTelephony | AllowsData)) return "Mode must be telephony or data for this call";
  return "Mode must be telephony, duplex telephony or data";
}

}  // namespace

DetailsRefusal CheckDetails(CallType type, const MessageDetails& d) {
  const CallCatalogueRow* row = FindCall(type);
  if (row == nullptr) return {CallTypeRefusal.Text, R::CallType};
  const std::uint32_t reads = DetailsReadBy(*row);
  const auto reading = [reads](std::uint32_t flag) { return (reads & flag) != 0; };

  if (reading(ReadsSelfId) && !IsNineDigits(d.SelfId)) {
    return {"Self ID must be nine digits", R::SelfId};
  }
  if (reading(ReadsCalledId) && !IsNineDigits(d.CalledId)) {
    return {"Called ID must be nine digits", R::CalledId};
  }
  if (reading(ReadsGroupId) && !IsGroupIdentity(d.GroupId)) {
    return {"Group ID must be nine digits, 0 and then 1 to 9", R::GroupId};
  }
  if (reading(ReadsCoastId) && !IsCoastIdentity(d.CoastId)) {
    return {"Coast station ID must be nine digits beginning with 00", R::CoastId};
  }
  if (reading(ReadsDistressId) && !IsNineDigits(d.DistressId)) {
    return {"Distress ID must be nine digits", R::DistressId};
  }
  if (reading(ReadsMmsi) && !IsNineDigits(d.Mmsi)) return {"MMSI must be nine digits", R::Mmsi};
  if (reading(ReadsNature) && (d.NatureIndex < 0 || d.NatureIndex >= NatureOfDistressCount)) {
    return {"Nature must be one of the twelve natures of distress", R::Nature};
  }
  if (reading(ReadsPosition)) {
    const Numeric position[] = {
        {d.LatDeg, "Latitude degrees must not hold a sign", R::Latitude},
        {d.LatMin, "Latitude minutes must not hold a sign", R::Latitude},
        {d.LonDeg, "Longitude degrees must not hold a sign", R::Longitude},
        {d.LonMin, "Longitude minutes must not hold a sign", R::Longitude},
    };
    if (const DetailsRefusal refusal = FirstSigned(position); refusal.Text) return refusal;
    const Coordinate coordinates[] = {
        {R::Latitude, d.LatDeg, d.LatMin, 90, "Latitude degrees must be 0 to 90",
         "Latitude minutes must be 0 to 59", "Latitude minutes must be 00 at 90 degrees"},
        {R::Longitude, d.LonDeg, d.LonMin, 180, "Longitude degrees must be 0 to 180",
         "Longitude minutes must be 0 to 59", "Longitude minutes must be 00 at 180 degrees"},
    };
    if (!PositionIsUnknown(d)) {
      if (const DetailsRefusal refusal = FirstOutOfRange(coordinates); refusal.Text) return refusal;
    }
  }
  if (reading(ReadsArea)) {
    const Numeric area[] = {
        {d.AreaLat, "NW Corner Lat must not hold a sign", R::Area},
        {d.AreaLon, "NW Corner Lon must not hold a sign", R::Area},
        {d.AreaHeight, "Height (Delta Phi) must not hold a sign", R::Area},
        {d.AreaWidth, "Width (Delta Phi) must not hold a sign", R::Area},
    };
    if (const DetailsRefusal refusal = FirstSigned(area); refusal.Text) return refusal;
    const Coordinate corner[] = {
        {R::Area, d.AreaLat, nullptr, 90, "NW Corner Lat must be 0 to 90", nullptr, nullptr},
        {R::Area, d.AreaLon, nullptr, 180, "NW Corner Lon must be 0 to 180", nullptr, nullptr},
    };
    if (const DetailsRefusal refusal = FirstOutOfRange(corner); refusal.Text) return refusal;
  }
  if (reading(ReadsMode) && !AllowsMode(row->Modes, d.Mode)) {
    return {ModeRefusal(row->Modes), R::Mode};
  }
  if (reading(ReadsCategory) && d.Category != CategorySafety && d.Category != CategoryUrgency) {
    return {"Category must be safety or urgency", R::Category};
  }
  if (reading(ReadsReason) && (d.Reason < FirstReason || d.Reason > LastReason)) {
    return {"Reason must be 100 to 109", R::Reason};
  }
  if (reading(ReadsChannel) && d.Channel[0] != '\0' && ChannelNumber(d.Channel) < 0) {
    return {"Channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those", R::Channel};
  }
  if (reading(ReadsTxChannel) && d.TxChannel[0] != '\0') {
    if (ChannelNumber(d.TxChannel) < 0) {
      return {"Second channel must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those",
              R::TxChannel};
    }
    if (d.Channel[0] == '\0') return {"Second channel needs a working channel", R::TxChannel};
  }
  if (reading(ReadsNumber) && !NumberIsValid(d.Number)) {
    return {"Telephone number must be 1 to 16 digits", R::Number};
  }
  if (reading(ReadsDuration)) {
    if (!IsNumberUpTo(d.DurationHours, 99)) return {"Duration hours must be 0 to 99", R::Duration};
    if (!IsNumberUpTo(d.DurationMinutes, 59)) {
      return {"Duration minutes must be 0 to 59", R::Duration};
    }
    if (!IsNumberUpTo(d.DurationSeconds, 59)) {
      return {"Duration seconds must be 0 to 59", R::Duration};
    }
  }
  return {};
}

const char* CheckDetailsForCall(CallType type, const MessageDetails& d) {
  return CheckDetails(type, d).Text;
}

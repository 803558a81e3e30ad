// Refusal of identities that are not nine digits and of numeric fields with a sign.
#include "encoding/details_validation.h"

namespace {

bool IsNineDigits(const char* identity) {
  for (int i = 0; i < 9; ++i) {
    if (identity[i] < '0' || identity[i] > '9') return false;
  }
  return true;
}

// A sign where the text-to-number rule would take one, after leading white space.
bool HoldsSign(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  return *text == '+' || *text == '-';
}


}  // namespace

const char* CheckDetailsForCall(CallType type, const MessageDetails& d) {
  const auto v = static_cast<int>(type);
  if (v < 1 || v > CallTypeCount) return "Call type must be 1 to 13";

  const bool readsDistressId = v != 1 && v != 4;
  const bool readsMmsi = v == 5 || v == 6 || v == 7 || v == 10 || v == 11 || v == 12;
  const bool readsArea = v == 8;

  if (!IsNineDigits(d.SelfId)) return "Self ID must be nine digits";
  if (readsDistressId && !IsNineDigits(d.DistressId)) return "Distress ID must be nine digits";
  if (readsMmsi && !IsNineDigits(d.Mmsi)) return "MMSI must be nine digits";
  if (d.NatureIndex < 0 || d.NatureIndex >= NatureOfDistressCount) {
    return "Nature must be one of the twelve natures of distress";
  }

  struct Numeric {
    const char* Text;
    const char* Refusal;
  };
  const Numeric position[] = {
      {d.LatDeg, "Latitude degrees must not hold a sign"},
      {d.LatMin, "Latitude minutes must not hold a sign"},
      {d.LonDeg, "Longitude degrees must not hold a sign"},
      {d.LonMin, "Longitude minutes must not hold a sign"},
  };
  for (const Numeric& f : position) {
    if (HoldsSign(f.Text)) return f.Refusal;
  }
  if (readsArea) {
    const Numeric area[] = {
        {d.AreaLat, "NW Corner Lat must not hold a sign"},
        {d.AreaLon, "NW Corner Lon must not hold a sign"},
        {d.AreaHeight, "Height (Delta Phi) must not hold a sign"},
        {d.AreaWidth, "Width (Delta Phi) must not hold a sign"},
    };
    for (const Numeric& f : area) {
      if (HoldsSign(f.Text)) return f.Refusal;
    }
  }
  return nullptr;
}

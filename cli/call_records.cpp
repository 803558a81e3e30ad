// The record --format picks, of the ones app/call_records.h makes.
#include "cli/call_records.h"

std::string CallRecord(const DecodedCall& call, RecordFormat format, const CallPlace& place,
                       bool reportDamaged) {
  // Comes before the format is chosen, so a withheld frame gives an empty string in every format.
  if (call.Kind != RecordKind::Call && !reportDamaged) return "";
  switch (format) {
    case RecordFormat::Symbols:
      // Any kind but Damaged passes 0, even if DoubtfulSymbols is set.
      return SymbolLine(call.Symbols, call.Count,
                        call.Kind == RecordKind::Damaged ? call.DoubtfulSymbols : 0u);
    case RecordFormat::Json:
      return CallJson(call, place);
    case RecordFormat::Nmea:
      return CallNmea(call);
    case RecordFormat::Text:
      // Shares the return below, which also catches a value matching no case.
      break;
  }
  return CallText(call);
}

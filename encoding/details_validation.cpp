// Refusal of identities of the wrong form, of numeric fields with a sign, of positions
// off the globe, and of channels, modes, categories, reasons, numbers and durations that
// the call cannot carry: each field by the check of its row in DetailsFields, each
// refusal its row's name followed by the rule it breaks.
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

using C = FieldCheck;

// The rules a field can break, each a refusal of its own.
enum Rule : int {
  SignRule,    // Degrees, Minutes, Unsigned: a sign
  ValueRule,   // the value refused; Mode: where a call takes telephony or duplex telephony
  SecondRule,  // Minutes: at the limit of the degrees; SecondChannel: no working channel;
               // Mode: where a call takes telephony or data
  ThirdRule,   // Mode: where a call takes any mode
  RuleCount,
};

// What follows the field's name when it breaks `rule`: Before, then "Low to " where Low is
// not negative, High where it is not negative, and After.
struct RuleWords {
  const char* Before;  // nullptr: the field has no such rule
  int Low = -1;
  int High = -1;
  const char* After = "";
};

constexpr const char* MustBe = " must be ";
constexpr const char* ChannelRule = " must be 01 to 28 or 60 to 88, or 1xxx or 2xxx of those";
static_assert(NatureOfDistressCount == 12, "the nature refusal counts the natures");

constexpr RuleWords WordsOf(const DetailsFieldRow& row, Rule rule) {
  constexpr RuleWords none{nullptr};
  if (rule == SignRule) {
    const bool signless = row.Check == C::Degrees || row.Check == C::Minutes || row.Check == C::Unsigned;
    return signless ? RuleWords{" must not hold a sign"} : none;
  }
  const bool value = rule == ValueRule;
  switch (row.Check) {
    case C::None:
    case C::Unsigned:
      return none;
    case C::Identity:
      return value ? RuleWords{" must be nine digits"} : none;
    case C::GroupIdentity:
      return value ? RuleWords{" must be nine digits, 0 and then 1 to 9"} : none;
    case C::CoastIdentity:
      return value ? RuleWords{" must be nine digits beginning with 00"} : none;
    case C::Nature:
      return value ? RuleWords{" must be one of the twelve natures of distress"} : none;
    case C::Degrees:
    case C::WholeUpTo:
      return value ? RuleWords{MustBe, 0, row.Max} : none;
    case C::Minutes:
      if (value) return {MustBe, 0, row.Max};
      if (rule == SecondRule) {
        return {" must be 00 at ", -1, FindDetailsField(row.Partner)->Max, " degrees"};
      }
      return none;
    case C::Mode:
      if (value) return {" must be telephony or duplex telephony for this call"};
      if (rule == SecondRule) return {" must be telephony or data for this call"};
      return {" must be telephony, duplex telephony or data"};
    case C::Category:
      return value ? RuleWords{" must be safety or urgency"} : none;
    case C::Reason:
      return value ? RuleWords{MustBe, FirstReason, LastReason} : none;
    case C::Channel:
      return value ? RuleWords{ChannelRule} : none;
    case C::SecondChannel:
      if (value) return {ChannelRule};
      if (rule == SecondRule) return {" needs a working channel"};
      return none;
    case C::Number:
      return value ? RuleWords{MustBe, 1, MaxNumberDigits, " digits"} : none;
  }
  return none;
}

constexpr int MaxRefusalLength = 80;

struct RefusalTexts {
  char Text[DetailsFieldCount][RuleCount][MaxRefusalLength];
};

// Every refusal, the row's name and the rule's words, made once at compile time so that a
// refusal is a text that lives as long as the program.
constexpr RefusalTexts MakeRefusalTexts() {
  RefusalTexts texts{};
  for (int i = 0; i < DetailsFieldCount; ++i) {
    const DetailsFieldRow& row = DetailsFields[i];
    for (int r = 0; r < RuleCount; ++r) {
      const RuleWords words = WordsOf(row, static_cast<Rule>(r));
      if (words.Before == nullptr) continue;
      char* text = texts.Text[i][r];
      int n = 0;
      const auto append = [text, &n](const char* s) {
        while (*s != '\0') text[n++] = *s++;
      };
      const auto appendNumber = [text, &n](int number) {
        char digits[12] = {};
        int k = 0;
        for (int v = number; k == 0 || v > 0; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
        while (k > 0) text[n++] = digits[--k];
      };
      append(row.Label);
      if (row.Part != nullptr) {
        append(" ");
        append(row.Part);
      }
      append(words.Before);
      if (words.Low >= 0) {
        appendNumber(words.Low);
        append(" to ");
      }
      if (words.High >= 0) appendNumber(words.High);
      append(words.After);
    }
  }
  return texts;
}

constexpr RefusalTexts Refusals = MakeRefusalTexts();

DetailsRefusal Refused(const DetailsFieldRow& row, Rule rule) {
  return {Refusals.Text[static_cast<int>(row.Field) - 1][rule], row.Field};
}

const char* TextOf(const MessageDetails& d, DetailsField field) {
  return FieldText(d, *FindDetailsField(field));
}

// The check of `row` beyond its sign, for a call of catalogue row `call`.
DetailsRefusal CheckValue(const DetailsFieldRow& row, const CallCatalogueRow& call,
                          const MessageDetails& d) {
  const char* text = row.Kind == FieldKind::Text ? FieldText(d, row) : nullptr;
  const std::int32_t value = row.Value != nullptr ? d.*row.Value : 0;
  switch (row.Check) {
    case C::None:
    case C::Unsigned:
      break;
    case C::Identity:
      if (!IsNineDigits(text)) return Refused(row, ValueRule);
      break;
    case C::GroupIdentity:
      if (!IsGroupIdentity(text)) return Refused(row, ValueRule);
      break;
    case C::CoastIdentity:
      if (!IsCoastIdentity(text)) return Refused(row, ValueRule);
      break;
    case C::Nature:
      if (value < 0 || value >= NatureOfDistressCount) return Refused(row, ValueRule);
      break;
    case C::Degrees:
      if (TextToNumber(text) > row.Max) return Refused(row, ValueRule);
      break;
    case C::Minutes: {
      const long minutes = TextToNumber(text);
      if (minutes > row.Max) return Refused(row, ValueRule);
      const DetailsFieldRow& degrees = *FindDetailsField(row.Partner);
      if (TextToNumber(FieldText(d, degrees)) == degrees.Max && minutes != 0) {
        return Refused(row, SecondRule);
      }
      break;
    }
    case C::Mode:
      if (!AllowsMode(call.Modes, value)) {
        if (call.Modes == (AllowsTelephony | AllowsDuplex)) return Refused(row, ValueRule);
        if (call.Modes == (AllowsTelephony | AllowsData)) return Refused(row, SecondRule);
        return Refused(row, ThirdRule);
      }
      break;
    case C::Category:
      if (value != CategorySafety && value != CategoryUrgency) return Refused(row, ValueRule);
      break;
    case C::Reason:
      if (value < FirstReason || value > LastReason) return Refused(row, ValueRule);
      break;
    case C::Channel:
      if (text[0] != '\0' && ChannelNumber(text) < 0) return Refused(row, ValueRule);
      break;
    case C::SecondChannel:
      if (text[0] == '\0') break;
      if (ChannelNumber(text) < 0) return Refused(row, ValueRule);
      if (TextOf(d, row.Partner)[0] == '\0') return Refused(row, SecondRule);
      break;
    case C::Number:
      if (!NumberIsValid(text)) return Refused(row, ValueRule);
      break;
    case C::WholeUpTo:
      if (!IsNumberUpTo(text, row.Max)) return Refused(row, ValueRule);
      break;
  }
  return {};
}

}  // namespace

DetailsRefusal CheckDetails(CallType type, const MessageDetails& d) {
  const CallCatalogueRow* call = FindCall(type);
  if (call == nullptr) return {CallTypeRefusal.Text, DetailsField::None};
  const std::uint32_t reads = DetailsReadBy(*call);

  // The rows of one detail stand together; a detail is checked for signs, then for values.
  for (int first = 0, end = 0; first < DetailsFieldCount; first = end) {
    const std::uint32_t detail = DetailsFields[first].Reads;
    for (end = first + 1; end < DetailsFieldCount && DetailsFields[end].Reads == detail;) ++end;
    if ((reads & detail) == 0) continue;
    for (int i = first; i < end; ++i) {
      const DetailsFieldRow& row = DetailsFields[i];
      if (row.Kind != FieldKind::Text || WordsOf(row, SignRule).Before == nullptr) continue;
      if (HoldsSign(FieldText(d, row))) return Refused(row, SignRule);
    }
    if (detail == ReadsPosition && PositionIsUnknown(d)) continue;
    for (int i = first; i < end; ++i) {
      if (const DetailsRefusal refusal = CheckValue(DetailsFields[i], *call, d); refusal.Text) {
        return refusal;
      }
    }
  }
  return {};
}

const char* CheckDetailsForCall(CallType type, const MessageDetails& d) {
  return CheckDetails(type, d).Text;
}

// The table of detail fields against what the composer does: each row says which calls
// read its field, so changing the field changes exactly those calls; a text row's place
// and size are its member's. What each field's refusal says is pinned, from the call
// layouts, in details_validation_test.cpp.
#include "encoding/details_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/encoding/call_test_support.h"

namespace {

// Gives the field of `row` another value that a call sending it must show: "11" in a
// text (a valid channel, different from every default), the other flag of a pair, the
// next symbol or nature, the other state of the check box.
void Change(const DetailsFieldRow& row, MessageDetails& d) {
  switch (row.Kind) {
    case FieldKind::Text:
      CopyField(FieldText(d, row), row.Size, "11");
      break;
    case FieldKind::Flag:
      d.*row.Value = d.*row.Value != 0 ? 0 : 1;
      d.*FindDetailsField(row.Partner)->Value = d.*row.Value != 0 ? 0 : 1;
      break;
    case FieldKind::Choice:
      ++(d.*row.Value);
      break;
    case FieldKind::Check:
      d.*row.Value = d.*row.Value != 0 ? 0 : 1;
      break;
    case FieldKind::Nature:
      d.*row.Value = (d.*row.Value + 1) % NatureOfDistressCount;
      CopyField(FieldText(d, row), row.Size, NatureOfDistress[d.*row.Value].Caption);
      break;
  }
}

// The calls that read a field by its row (DetailsReadBy of its catalogue row) are the
// calls whose symbols change with it.
TEST(DetailsFields, EachRowNamesTheCallsThatSendItsField) {
  const MessageDetails base = DefaultDetails();
  for (const DetailsFieldRow& row : DetailsFields) {
    MessageDetails edited = base;
    Change(row, edited);
    int readers = 0;
    for (const CallCatalogueRow& call : CallCatalogue) {
      SCOPED_TRACE(std::string(row.Label) + (row.Part ? std::string(" ") + row.Part : "") + ", " +
                   call.Enumerator);
      const bool reads = (DetailsReadBy(call) & row.Reads) != 0;
      const bool changed = SymbolList(ComposeCall(call.Type, base, At1234)) !=
                           SymbolList(ComposeCall(call.Type, edited, At1234));
      EXPECT_EQ(changed, reads);
      readers += reads ? 1 : 0;
    }
    EXPECT_GT(readers, 0) << row.Label;
  }
}

// A text row's place is its member: writing the row's whole size reaches no other field.
TEST(DetailsFields, TextRowsHoldTheirSizeAndNoMore) {
  for (const DetailsFieldRow& row : DetailsFields) {
    if (row.Kind != FieldKind::Text && row.Kind != FieldKind::Nature) continue;
    SCOPED_TRACE(row.Label);
    MessageDetails d = DefaultDetails();
    const MessageDetails before = d;
    const std::string full(static_cast<std::size_t>(row.Size), '7');
    CopyField(FieldText(d, row), row.Size, full.c_str());
    EXPECT_EQ(std::strlen(FieldText(d, row)), static_cast<std::size_t>(row.Size - 1));
    EXPECT_EQ(TypedLimit(row.Field), row.Kind == FieldKind::Text ? row.Size - 1 : 0);
    const char* record = reinterpret_cast<const char*>(&d);
    const char* was = reinterpret_cast<const char*>(&before);
    for (std::size_t i = 0; i < sizeof d; ++i) {
      if (i >= row.Offset && i < row.Offset + static_cast<std::size_t>(row.Size)) continue;
      ASSERT_EQ(record[i], was[i]) << "byte " << i;
    }
  }
}

}  // namespace

// The drop-down lists: captions and values from the symbol vocabulary and the natures of
// distress, the modes from the catalogue, and the order of the working channels.
#include "app/dialog_lists.h"

#include "encoding/message_details.h"

namespace {

// Channel 16 and the working channels most used, then the other VHF channels in order;
// never the channel that carries DSC itself.
constexpr int FirstChannels[] = {16, 6, 8, 72, 77, 69, 73, 67, 13, 9, 10};

struct ChannelCaptions {
  char Text[MaxListEntries][3];
  int Count;
};

constexpr ChannelCaptions MakeChannelCaptions() {
  ChannelCaptions captions{};
  const auto add = [&captions](int channel) {
    char* text = captions.Text[captions.Count++];
    text[0] = static_cast<char>('0' + channel / 10);
    text[1] = static_cast<char>('0' + channel % 10);
  };
  for (const int channel : FirstChannels) add(channel);
  for (int channel = 0; channel < 100; ++channel) {  // every T U
    bool listed = channel == DscChannel || !IsVhfChannel(channel);
    for (const int first : FirstChannels) listed = listed || first == channel;
    if (!listed) add(channel);
  }
  return captions;
}

constexpr ChannelCaptions Channels = MakeChannelCaptions();
// The empty entry and the channels fill the list.
static_assert(Channels.Count + 1 <= MaxListEntries);

// The captions of the vocabulary's symbols in `place` that `offered` lets through, in the
// vocabulary's order.
template <typename Offered>
void AppendCaptions(DropDownEntries& list, SymbolPlace place, Offered offered) {
  for (const SymbolName& name : SymbolNames) {
    if ((name.Places & place) != 0 && name.Caption != nullptr && offered(name.Symbol)) {
      list.Entries[list.Count++] = ListEntry{name.Caption, name.Symbol};
    }
  }
}

}  // namespace

DropDownEntries DropDownEntriesOf(CallGroup group, DetailsField field) {
  DropDownEntries list{};
  switch (field) {
    case DetailsField::Nature:
      for (int i = 0; i < NatureOfDistressCount; ++i) {
        list.Entries[list.Count++] = ListEntry{NatureOfDistress[i].Caption, i};
      }
      break;
    case DetailsField::Mode: {
      std::uint8_t allowed = 0;
      for (const CallCatalogueRow& row : CallCatalogue) {
        if (row.Group == group) allowed = static_cast<std::uint8_t>(allowed | row.Modes);
      }
      AppendCaptions(list, InFirstTelecommand,
                     [allowed](DscSymbol mode) { return AllowsMode(allowed, mode); });
      break;
    }
    case DetailsField::Category:
      AppendCaptions(list, InCategory, [](DscSymbol) { return true; });
      break;
    case DetailsField::Reason:
      AppendCaptions(list, InReason, [](DscSymbol) { return true; });
      break;
    case DetailsField::Channel:
    case DetailsField::TxChannel:
      list.Entries[list.Count++] = ListEntry{"", 0};
      for (int i = 0; i < Channels.Count; ++i) list.Entries[list.Count++] = ListEntry{Channels.Text[i], 0};
      break;
    default:
      break;
  }
  return list;
}

// The drop-down lists' captions and values, and the order of the working channels.
#include "app/dialog_lists.h"

#include "encoding/message_details.h"

namespace {

struct ModeEntry {
  std::uint8_t Allows;  // the Allows... bit of the catalogue
  ListEntry Entry;
};

constexpr ModeEntry Modes[] = {
    {AllowsTelephony, {"Telephony", ModeTelephony}},
    {AllowsDuplex, {"Duplex telephony", ModeDuplexTelephony}},
    {AllowsData, {"Data", ModeData}},
};

constexpr ListEntry Categories[] = {
    {"Safety", CategorySafety},
    {"Urgency", CategoryUrgency},
};

constexpr ListEntry Reasons[] = {
    {"No reason given", 100},
    {"Congestion at maritime switching centre", 101},
    {"Busy", 102},
    {"Queue indication", 103},
    {"Station barred", 104},
    {"No operator available", 105},
    {"Operator temporarily unavailable", 106},
    {"Equipment disabled", 107},
    {"Unable to use proposed channel", 108},
    {"Unable to use proposed mode", 109},
};
static_assert(sizeof Reasons / sizeof Reasons[0] == LastReason - FirstReason + 1);

// Channel 16 and the working channels most used, then the other VHF channels in order;
// never the channel that carries DSC itself.
constexpr int FirstChannels[] = {16, 6, 8, 72, 77, 69, 73, 67, 13, 9, 10};
constexpr int DscChannel = 70;

constexpr bool IsVhfChannel(int channel) {
  return (channel >= 1 && channel <= 28) || (channel >= 60 && channel <= 88);
}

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
  for (int channel = 1; channel <= 88; ++channel) {
    bool listed = channel == DscChannel || !IsVhfChannel(channel);
    for (const int first : FirstChannels) listed = listed || first == channel;
    if (!listed) add(channel);
  }
  return captions;
}

constexpr ChannelCaptions Channels = MakeChannelCaptions();
// The empty entry and the channels fill the list.
static_assert(Channels.Count + 1 <= MaxListEntries);

template <int N>
void Append(DropDownEntries& list, const ListEntry (&entries)[N]) {
  for (const ListEntry& entry : entries) list.Entries[list.Count++] = entry;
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
      for (const ModeEntry& mode : Modes) {
        if ((allowed & mode.Allows) != 0) list.Entries[list.Count++] = mode.Entry;
      }
      break;
    }
    case DetailsField::Category:
      Append(list, Categories);
      break;
    case DetailsField::Reason:
      Append(list, Reasons);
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

// The entries of the dialogs' drop-down lists: the natures of distress, the modes a group's
// calls may take, the categories, the reasons for "unable to comply" and the VHF working
// channels, the channels most used first. Each entry is a caption and the value it sets.
#pragma once

#include <cstdint>

#include "app/dialog_templates.h"

struct ListEntry {
  const char* Caption;
  std::int32_t Value;  // the symbol it sets; for a nature its index; for a channel 0
};

inline constexpr int MaxListEntries = 64;

struct DropDownEntries {
  ListEntry Entries[MaxListEntries];
  int Count;
};

// The entries of the list that shows `field` in `group`'s dialog, in list order: Nature,
// Mode (only the modes that one of the group's calls allows), Category, Reason, Channel
// and TxChannel (first the empty entry, no channel). None for any other field.
DropDownEntries DropDownEntriesOf(CallGroup group, DetailsField field);

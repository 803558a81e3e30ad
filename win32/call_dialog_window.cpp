// The dialog's controls come from its resource template; the procedure fills the tree,
// the lists and the fields from the layer at the opening, and turns each WM_COMMAND and
// the tree's change of selection into the layer's notices. The ANSI interface throughout:
// the tree's notice is TVN_SELCHANGEDA.
#include "win32/call_dialog_window.h"

#include <commctrl.h>

#include "app/call_dialog.h"
#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/session.h"

namespace {

// The one open dialog (they are modal) and its window; nullptr between openings.
CallDialog state{};
HWND openWindow = nullptr;

void BuildCallTypeTree(HWND dialog) {
  HWND tree = GetDlgItem(dialog, IDC_TREE_TYPE_OF_COM);
  if (tree == nullptr) return;
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  const CallTypeTree items = CallTypeTreeOf(state.Group);
  // The item last inserted at each level, the parent of the next level's items.
  HTREEITEM last[3] = {};
  for (int i = 0; i < items.Count; ++i) {
    const CallTreeItem& item = items.Items[i];
    TVINSERTSTRUCTA insert{};
    insert.hParent = item.Level == 0 ? TVI_ROOT : last[item.Level - 1];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(item.Caption);
    insert.item.lParam = item.ItemData;
    last[item.Level] = reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  if (last[0] != nullptr) SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(last[0]));
}

// The lists' entries and the edits' limits, from the template.
void PrepareMessageFields(HWND dialog) {
  const DialogTemplate& layout = *state.Template;
  for (int i = 0; i < layout.ControlCount; ++i) {
    const DialogControlTemplate& row = layout.Controls[i];
    HWND control = GetDlgItem(dialog, row.Id);
    if (control == nullptr || row.Id == IDC_STATIC) continue;
    switch (row.Kind) {
      case DialogControlKind::DropDown:
      case DialogControlKind::EditableDropDown: {
        const DropDownEntries entries = DropDownEntriesOf(state.Group, row.Field);
        for (int e = 0; e < entries.Count; ++e) {
          SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries.Entries[e].Caption));
        }
        SendMessageA(control, CB_SETCURSEL, 0, 0);
        if (row.Limit > 0) SendMessageA(control, CB_LIMITTEXT, static_cast<WPARAM>(row.Limit), 0);
        break;
      }
      case DialogControlKind::Edit:
        if (row.Limit > 0) SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(row.Limit), 0);
        break;
      default:
        break;
    }
  }
}

void ShowMessageDetails(HWND dialog) {
  const DialogTemplate& layout = *state.Template;
  for (int i = 0; i < layout.ControlCount; ++i) {
    const DialogControlTemplate& row = layout.Controls[i];
    if (row.Field == DetailsField::None) continue;
    const ControlContent shown = ShownInControl(state, row);
    switch (row.Kind) {
      case DialogControlKind::Edit:
        SetDlgItemTextA(dialog, row.Id, shown.Text);
        break;
      case DialogControlKind::DropDown:
      case DialogControlKind::EditableDropDown:
        SendDlgItemMessageA(dialog, row.Id, CB_SETCURSEL, static_cast<WPARAM>(shown.Index), 0);
        if (shown.Text != nullptr) SetDlgItemTextA(dialog, row.Id, shown.Text);
        break;
      case DialogControlKind::RadioFirst: {
        const RadioPairContent pair = ShownInRadioPair(state, i);
        if (pair.CheckedId != 0) CheckRadioButton(dialog, pair.FirstId, pair.SecondId, pair.CheckedId);
        break;
      }
      case DialogControlKind::CheckBox:
        CheckDlgButton(dialog, row.Id, shown.Checked == 1 ? BST_CHECKED : BST_UNCHECKED);
        break;
      default:
        break;
    }
  }
}

void ShowSymbolLine(HWND dialog) { SendDlgItemMessageA(dialog, IDC_SYMBOLS, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.SymbolLine)); }

// What control `id` says now. A list's text while its selection changes is the entry's,
// since the edit of an editable list takes it only afterwards.
void ForwardCommand(HWND dialog, int id, int code) {
  const DialogControlTemplate* row = FindTemplateControl(*state.Template, id);
  if (row == nullptr) {
    OnDialogCommand(state, CommandNotice(id));
    return;
  }
  char text[256] = "";
  switch (row->Kind) {
    case DialogControlKind::Edit:
      GetDlgItemTextA(dialog, id, text, sizeof text);
      OnDialogCommand(state, ControlNotice{id, text, -1, 0});
      return;
    case DialogControlKind::DropDown:
    case DialogControlKind::EditableDropDown: {
      const auto index = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
      const bool fromEntry = row->Kind == DialogControlKind::DropDown || code == CBN_SELCHANGE;
      if (fromEntry && index >= 0 &&
          SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) <
              static_cast<LRESULT>(sizeof text)) {
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
      } else if (!fromEntry) {
        GetDlgItemTextA(dialog, id, text, sizeof text);
      }
      OnDialogCommand(state, ControlNotice{id, text, index, 0});
      return;
    }
    case DialogControlKind::CheckBox:
      OnDialogCommand(state, ControlNotice{id, nullptr, -1, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0});
      return;
    default:
      OnDialogCommand(state, CommandNotice(id));
      return;
  }
}

void OnTreeNotice(HWND dialog, const NMHDR& header, LPARAM lParam) {
  if (header.idFrom != IDC_TREE_TYPE_OF_COM || (header.code != TVN_SELCHANGEDA && header.code != TVN_SELCHANGEDW)) {
    return;
  }
  // Both forms carry the new item's data at the same place.
  const auto& change = *reinterpret_cast<const NMTREEVIEWA*>(lParam);
  if (!OnCallTypeSelected(state, static_cast<std::int32_t>(change.itemNew.lParam))) return;
  ShowSymbolLine(dialog);
  // The change this makes carries no item and is ignored; with nothing selected, the same
  // leaf picked again is a new change.
  SendMessageA(header.hwndFrom, TVM_SELECTITEM, TVGN_CARET, 0);
}

}  // namespace

INT_PTR CALLBACK CallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      openWindow = dialog;
      const auto group = static_cast<CallGroup>(lParam);
      state = CallDialog{};
      // The layer says first when the template has no tree, then resets the record.
      OpenCallDialog(state, TheSession(), group, NoticeOwnerOf(dialog));
      BuildCallTypeTree(dialog);
      PrepareMessageFields(dialog);
      ShowMessageDetails(dialog);
      ShowSymbolLine(dialog);
      return TRUE;
    }
    case WM_NOTIFY:
      if (dialog == openWindow && lParam != 0) OnTreeNotice(dialog, *reinterpret_cast<const NMHDR*>(lParam), lParam);
      return FALSE;
    case WM_COMMAND:
      if (dialog == openWindow) ForwardCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return FALSE;
    case WM_DESTROY:
      if (dialog == openWindow) {
        CloseCallDialog(state);
        openWindow = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR RunCallDialog(CallGroup group, HWND owner) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(CallDialogTemplate(group).Id), owner,
                         CallDialogProc, static_cast<LPARAM>(group));
}

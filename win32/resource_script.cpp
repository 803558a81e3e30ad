// Each template row becomes a CONTROL statement with its class and styles spelled out, so
// that the script says everything the dialog is made of and nothing rc adds of its own.
#include "win32/resource_script.h"

#include <string>

#include "app/dialog_templates.h"
#include "encoding/call_catalogue.h"

namespace {

// Turns the call-group dialog templates into the text of a Windows resource script. For each group
// in numeric order AppendDialog writes a DIALOGEX header and one CONTROL line per template row,
// taking the window class and styles from StyleOf and passing text through Quoted. Nothing is kept
// between calls, so the same templates give the same text; a change to the wording here means that
// the stored script has to be made again.
constexpr const char* ControlBase = "WS_CHILD | WS_VISIBLE";

struct KindStyle {
  const char* Class;
  const char* Style;
};

// WS_GROUP marks where a group of controls starts. RadioFirst has it and RadioSecond does not, so
// the two exclude each other, while a Label's WS_GROUP ends the group before it.
KindStyle StyleOf(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::Tree:
      return {"SysTreeView32",
              "WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | "
              "TVS_LINESATROOT | TVS_SHOWSELALWAYS"};
    case DialogControlKind::GroupBox:
      return {"BUTTON", "BS_GROUPBOX"};
    case DialogControlKind::Label:
      return {"STATIC", "WS_GROUP | SS_LEFT"};
    case DialogControlKind::Edit:
      return {"EDIT", "WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL"};
    case DialogControlKind::DropDown:
      return {"COMBOBOX", "WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST"};
    case DialogControlKind::EditableDropDown:
      return {"COMBOBOX", "WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL"};
    case DialogControlKind::RadioFirst:
      return {"BUTTON", "WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON"};
    case DialogControlKind::RadioSecond:
      return {"BUTTON", "BS_AUTORADIOBUTTON"};
    case DialogControlKind::CheckBox:
      return {"BUTTON", "WS_TABSTOP | BS_AUTOCHECKBOX"};
    case DialogControlKind::PushButton:
      return {"BUTTON", "WS_TABSTOP | BS_PUSHBUTTON"};
    case DialogControlKind::SymbolLine:
      return {"STATIC", "WS_GROUP | SS_LEFT | SS_SUNKEN"};
  }
  return {"STATIC", ""};
}

// A string of the script: quotes doubled, a line end as \n, a backslash as \\.
std::string Quoted(const char* text) {
  // The text Say "hi" becomes "Say ""hi""" in the script, and a null caption becomes an empty pair
  // of quotes.
  std::string quoted = "\"";
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    if (*c == '"') {
      quoted += "\"\"";
    } else if (*c == '\n') {
      quoted += "\\n";
    } else if (*c == '\\') {
      quoted += "\\\\";
    } else {
      quoted += *c;
    }
  }
  return quoted + "\"";
}

void AppendDialog(std::string& script, const DialogTemplate& dialog) {
  script += std::to_string(dialog.Id) + " DIALOGEX 0, 0, " + std::to_string(dialog.WidthDlu) + ", " +
            std::to_string(dialog.HeightDlu) + "\n";
  script += "STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS\n";
  script += "CAPTION " + Quoted(dialog.Caption) + "\n";
  // After the typeface come weight, italic and character set, the order the FONT statement of a
  // DIALOGEX expects.
  script += "FONT " + std::to_string(DialogFontPoints) + ", " + Quoted(DialogFontFamily) +
            ", 400, 0, 0x1\n";
  script += "BEGIN\n";
  // Rows are written in template order, which the dialog then uses as its tab order and to tell
  // where each radio group ends.
  for (int i = 0; i < dialog.ControlCount; ++i) {
    const DialogControlTemplate& row = dialog.Controls[i];
    const KindStyle style = StyleOf(row.Kind);
    script += "  CONTROL " + Quoted(row.Caption) + ", " + std::to_string(row.Id) + ", " +
              Quoted(style.Class) + ", " + ControlBase + " | " + style.Style + ", " +
              std::to_string(row.X) + ", " + std::to_string(row.Y) + ", " +
              std::to_string(row.Width) + ", " + std::to_string(row.Height) + "\n";
  }
  script += "END\n";
}

}  // namespace

std::string CallDialogsResourceScript() {
  std::string script =
      "// The four call-group dialogs, made by kovra-dsc-rc from the templates in\n"
      "// app/dialog_templates.cpp; make it again rather than edit it.\n"
      "#include <windows.h>\n"
      "#include <commctrl.h>\n";
  // The cast needs the groups to be numbered from 0 to CallGroupCount - 1 without gaps.
  for (int group = 0; group < CallGroupCount; ++group) {
    script += "\n";
    AppendDialog(script, CallDialogTemplate(static_cast<CallGroup>(group)));
  }
  return script;
}

// Every header of the windows compiles where the platform's own headers have taken their
// names, as they will on the planned Windows build: each name below stands for a function
// of the platform's window and sound interface, and a header that declares it again no
// longer compiles. A compile-time check: this file has no test functions.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "audio/notice.h"
#include "encoding/dsc_symbol.h"

namespace taken_by_the_platform_headers {}

#define Beep taken_by_the_platform_headers::Beep
#define CheckDlgButton taken_by_the_platform_headers::CheckDlgButton
#define CheckRadioButton taken_by_the_platform_headers::CheckRadioButton
#define CreateDialog taken_by_the_platform_headers::CreateDialog
#define CreateWindow taken_by_the_platform_headers::CreateWindow
#define DialogBox taken_by_the_platform_headers::DialogBox
#define EnableWindow taken_by_the_platform_headers::EnableWindow
#define EndDialog taken_by_the_platform_headers::EndDialog
#define GetDialogBaseUnits taken_by_the_platform_headers::GetDialogBaseUnits
#define GetDlgItem taken_by_the_platform_headers::GetDlgItem
#define GetDlgItemText taken_by_the_platform_headers::GetDlgItemText
#define GetWindowText taken_by_the_platform_headers::GetWindowText
#define IsDlgButtonChecked taken_by_the_platform_headers::IsDlgButtonChecked
#define KillTimer taken_by_the_platform_headers::KillTimer
#define MapDialogRect taken_by_the_platform_headers::MapDialogRect
#define MessageBeep taken_by_the_platform_headers::MessageBeep
#define MessageBox taken_by_the_platform_headers::MessageBox
#define PlaySound taken_by_the_platform_headers::PlaySound
#define PostMessage taken_by_the_platform_headers::PostMessage
#define SendDlgItemMessage taken_by_the_platform_headers::SendDlgItemMessage
#define SendMessage taken_by_the_platform_headers::SendMessage
#define SetDlgItemText taken_by_the_platform_headers::SetDlgItemText
#define SetTimer taken_by_the_platform_headers::SetTimer
#define SetWindowText taken_by_the_platform_headers::SetWindowText
#define ShowWindow taken_by_the_platform_headers::ShowWindow

#include "tests/ui/ui_test_support.h"
#include "ui/beep.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/distress_dialog.h"
#include "ui/distress_template.h"
#include "ui/main_window.h"
#include "ui/main_window_internal.h"
#include "ui/notice_box.h"
#include "ui/utc_clock.h"

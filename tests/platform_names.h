// The names that the planned Windows build's platform headers take, each defined as a
// macro the way those headers define them: a header included after this one that declares
// one of them again no longer compiles. For the compile checks of the front-end headers.
#pragma once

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
#define IDCANCEL taken_by_the_platform_headers::IDCANCEL
#define IDOK taken_by_the_platform_headers::IDOK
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

// kovra-dsc.exe: the entry point of the Windows desktop program. The common controls, the
// class "Dashboard", the main window shown once, and the message loop, which ends when
// the window has gone; the exit code is always 0. Notices are message boxes and the
// tree's beep is the platform's simple beep.
#include <windows.h>
#include <commctrl.h>

#include "app/beep.h"
#include "app/main_window_layout.h"
#include "app/notice.h"
#include "win32/main_window.h"

namespace {

// The owner of a notice is a window of this program: the main window, or a dialog.
void ShowMessageBox(NoticeOwner owner, const char* text, const char* caption) {
  HWND window = owner == NoticeOwner::MainWindow ? TheMainWindow()
                                                 : reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner));
  MessageBoxA(window, text, caption, MB_OK);
}

void SimpleBeep() { MessageBeep(0xFFFFFFFF); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  SetNoticeFunction(ShowMessageBox);
  SetSoundBeepFunction(SimpleBeep);

  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  // The program has no icon of its own: the platform's default application icon shows.
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(32512));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = MainWindowClassName;
  if (RegisterClassExA(&windowClass) == 0) return 0;

  HWND window = CreateWindowExA(0, MainWindowClassName, MainWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, MainWindowOuterWidth, MainWindowOuterHeight, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return 0;
  SetTheMainWindow(window);
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

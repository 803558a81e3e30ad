// The clock's controls through the wide-character window functions, as its font's face
// name is.
#include "win32/utc_clock.h"

#include "app/dashboard.h"
#include "app/main_window_layout.h"
#include "win32/main_window.h"

namespace {

// Shared by the functions below. Each handle is null until its object is made, and a null
// clockDisplay turns ShowUtcClockText into a no-op.
HWND utcLabel = nullptr;
HWND clockDisplay = nullptr;
HFONT clockFont = nullptr;

HWND CreateStatic(HWND mainWindow, const wchar_t* caption, DWORD style, const PixelRect& rect, int id) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE));
  // For a child window the menu argument carries the control id, hence the cast of `id`.
  return CreateWindowExW(0, L"STATIC", caption, WS_CHILD | WS_VISIBLE | style, rect.X, rect.Y,
                         rect.Width, rect.Height, mainWindow,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

// The clock's texts and the face name are ASCII.
template <int N>
void Widen(const char* text, wchar_t (&wide)[N]) {
  int i = 0;
  // Stops at N - 1 to leave room for the terminator, so longer text is cut: lfFaceName holds 32
  // units and takes at most 31 characters. The unsigned cast keeps a byte above 127 from being
  // sign-extended.
  for (; i < N - 1 && text[i] != '\0'; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[i] = L'\0';
}

}  // namespace

void CreateUtcClock(HWND mainWindow) {
  utcLabel = CreateStatic(mainWindow, L"UTC", SS_CENTER, UtcLabelRect, IDC_UTC_LABEL);
  if (utcLabel == nullptr) {
    ShowCreationFailure(mainWindow, L"Failed to create UTC label!");
    return;
  }
  wchar_t start[ClockTextSize];
  Widen(ClockStartText, start);
  clockDisplay = CreateStatic(mainWindow, start, WS_BORDER | SS_CENTER, ClockDisplayRect, 0);
  if (clockDisplay == nullptr) {
    ShowCreationFailure(mainWindow, L"Failed to create clock control!");
    return;
  }
  LOGFONTW font{};
  // A negative height asks for character height; a positive one would mean cell height, internal
  // leading included.
  font.lfHeight = -ClockFontPixels;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  Widen(ClockFontFamily, font.lfFaceName);
  clockFont = CreateFontIndirectW(&font);
  if (clockFont == nullptr) {
    // Without the font both controls go, and their handles are cleared so that later text updates
    // don't reach destroyed windows.
    DestroyWindow(clockDisplay);
    DestroyWindow(utcLabel);
    clockDisplay = nullptr;
    utcLabel = nullptr;
    ShowCreationFailure(mainWindow, L"Failed to create clock font!");
    return;
  }
  SendMessageW(clockDisplay, WM_SETFONT, reinterpret_cast<WPARAM>(clockFont), TRUE);
  SetWindowTextW(clockDisplay, start);
}

void ShowUtcClockText(const char* text) {
  if (clockDisplay == nullptr) return;
  wchar_t wide[ClockTextSize];
  Widen(text, wide);
  SetWindowTextW(clockDisplay, wide);
}

void ReleaseUtcClock() {
  if (clockFont != nullptr) {
    // A static control doesn't own the font it was given by WM_SETFONT, so it is deleted here.
    DeleteObject(clockFont);
    clockFont = nullptr;
  }
  clockDisplay = nullptr;
  utcLabel = nullptr;
}

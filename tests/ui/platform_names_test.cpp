// Every header of the windows compiles where the platform's own headers have taken their
// names, as they will on the planned Windows build (tests/platform_names.h). A compile-time
// check: this file has no test functions.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "app/notice.h"
#include "encoding/dsc_symbol.h"
#include "tests/platform_names.h"

#include "tests/ui/ui_test_support.h"
#include "ui/call_dialog_window.h"
#include "ui/controls.h"
#include "ui/dialog_units.h"
#include "ui/main_window.h"
#include "ui/notice_box.h"
#include "ui/utc_clock.h"

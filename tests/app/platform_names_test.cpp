// Every header of the application layer compiles where the platform's own headers have
// taken their names (tests/platform_names.h): the planned Windows front end includes them
// beside those headers. A compile-time check: this file has no tests.
#include <cstdint>

#include "tests/platform_names.h"

#include "app/beep.h"
#include "app/call_dialog.h"
#include "app/dashboard.h"
#include "app/dialog_lists.h"
#include "app/dialog_templates.h"
#include "app/main_window_layout.h"
#include "app/session.h"
#include "app/utc_source.h"

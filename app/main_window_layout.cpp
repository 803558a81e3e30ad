// The rows of the main window's layout.
#include "app/main_window_layout.h"

namespace {
using K = MainWindowControlKind;
}  // namespace

// In creation order; the clock's two controls follow.
const MainWindowControlRow MainWindowLayout[MainWindowLayoutRows] = {
    {K::Separator, nullptr, 0, nullptr, 10, 10, 0, 2},
    {K::Separator, nullptr, 0, nullptr, 10, 125, 0, 2},
    {K::Separator, nullptr, 0, nullptr, 10, 251, 0, 2},
    {K::Label, "Modulation", IDC_GROUP_LABEL, "IDC_GROUP_LABEL", 10, 25, 100, 24},
    {K::ModulationButton, "M.493", IDC_MOD_M493, "IDC_MOD_M493", 120, 25, 100, 24},
    {K::ModulationButton, "1300Hz", IDC_MOD_1300, "IDC_MOD_1300", 220, 25, 100, 24},
    {K::ModulationButton, "1700Hz", IDC_MOD_1700, "IDC_MOD_1700", 320, 25, 100, 24},
    {K::ModulationButton, "2100Hz", IDC_MOD_2100, "IDC_MOD_2100", 420, 25, 100, 24},
    {K::ModulationButton, "Dotting", IDC_MOD_DOTTING, "IDC_MOD_DOTTING", 520, 25, 100, 24},
    {K::Label, "Soundcard\nLevel", IDC_LEVEL_LABEL, "IDC_LEVEL_LABEL", 10, 69, 100, 48},
    {K::Slider, nullptr, IDC_LEVEL, "IDC_LEVEL", 120, 69, 500, 48},
    {K::Label, "M.493 Group", IDC_GROUP_LABEL, "IDC_GROUP_LABEL", 10, 138, 100, 24},
    {K::CallGroupButton, "Distress", IDC_GRP_DISTRESS, "IDC_GRP_DISTRESS", 120, 138, 200, 24},
    {K::CallGroupButton, "Urgency and Safety ", IDC_GRP_URGENCY_SAFETY,
     "IDC_GRP_URGENCY_SAFETY", 120, 164, 200, 24},
    {K::CallGroupButton, "Routine Group and Individual", IDC_GRP_ROUTINE,
     "IDC_GRP_ROUTINE", 120, 190, 200, 24},
    {K::CallGroupButton, "Auto VHF ", IDC_GRP_AUTO_VHF, "IDC_GRP_AUTO_VHF", 120, 216, 200, 24},
};

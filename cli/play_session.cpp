// Placeholder until the play session lands.
#include "cli/play_session.h"
int BeginPlaySession(int) { return 1; }
int FinishPlaySession() { return 1; }

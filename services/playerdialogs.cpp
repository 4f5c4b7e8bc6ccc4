#include "services/playerdialogs.h"

void show_playerlist() {}
void show_playername() {}
void show_deleteplayer() {}

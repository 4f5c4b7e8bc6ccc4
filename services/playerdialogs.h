// The player list, name entry and delete-player dialogs (popups 103, 105, 106).
#pragma once

void show_playerlist();
void show_playername();
void show_deleteplayer();

// The main menu.
#pragma once

void loadmenustuff();
void loadmenustuff_dynamic();
void deletemenustuff_dynamic();
void instmenu();
void showmenu();

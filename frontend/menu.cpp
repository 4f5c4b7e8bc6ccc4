#include "frontend/menu.h"

void loadmenustuff() {}
void loadmenustuff_dynamic() {}
void deletemenustuff_dynamic() {}
void instmenu() {}
void showmenu() {}

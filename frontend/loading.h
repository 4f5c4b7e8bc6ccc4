// The loading screen, on which the title logo assembles itself.
#pragma once

void instload();
void showload();
void deleteloadstuff_dynamic();

// The splash pages shown before the loading screen.
#pragma once

void instintro(int page);
void showintro();
void deleteintrostuff_dynamic();

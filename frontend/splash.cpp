#include "frontend/splash.h"

void instintro(int) {}
void showintro() {}
void deleteintrostuff_dynamic() {}

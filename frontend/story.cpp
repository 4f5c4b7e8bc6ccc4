#include "frontend/story.h"

void inststory(int) {}
void showstory() {}
void deletestorystuff_dynamic() {}

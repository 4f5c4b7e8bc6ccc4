#include "frontend/tent.h"

void loadartifactstuff_dynamic() {}
void deleteartifactstuff_dynamic() {}
void instartifacts() {}
void showartifacts() {}

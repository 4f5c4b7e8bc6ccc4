#include "frontend/loading.h"

void instload() {}
void showload() {}
void deleteloadstuff_dynamic() {}

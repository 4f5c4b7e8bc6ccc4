#include "frontend/options.h"

void show_options() {}

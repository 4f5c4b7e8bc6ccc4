#include "frontend/help.h"

void show_help() {}

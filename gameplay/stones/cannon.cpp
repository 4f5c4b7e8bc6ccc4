#include "gameplay/stones/cannon.h"

void playkalder() {}

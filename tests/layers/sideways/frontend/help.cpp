// A fixture of the layering check (tools/layers.cmake): the front end
// including a header of the game beside it, which the check must report.
#include "frontend/help.h"
#include "gameplay/stones/firebows.h"
#include "services/images.h"

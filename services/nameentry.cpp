#include "services/nameentry.h"

PlayerNameEntryRecord PlayerNameEntry;

#include "gameplay/match3/pictures.h"

Match3ImagesRecord Match3Images;

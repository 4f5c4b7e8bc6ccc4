#include "gameplay/stones/pictures.h"

StoneImagesRecord StoneImages;

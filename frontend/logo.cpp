#include "frontend/logo.h"

LogoImagesRecord LogoImages;

void draw_title_logo() {}

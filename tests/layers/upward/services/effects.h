// A fixture of the layering check (tools/layers.cmake): a service that
// includes a header of the game above it, which the check must report.
#pragma once
#include "frame/records.h"
#include "gameplay/stones/pictures.h"
#include "platform/image.h"

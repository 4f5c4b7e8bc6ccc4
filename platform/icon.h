// The first picture of an .ico file.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/image.h"

// The first image of an .ico file as pixels: a PNG entry, or a BMP entry of
// any depth (1, 4, 8, 16, 24 or 32 bits) with its AND mask.
bool DecodeIconBytes(const std::vector<uint8_t>& bytes, Pixels& out);

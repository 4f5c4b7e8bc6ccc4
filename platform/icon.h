// The first picture of an .ico file.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/image.h"

// The first image of an .ico file as pixels (PNG, 32-bit or 24-bit BMP entry).
bool DecodeIconBytes(const std::vector<uint8_t>& bytes, Pixels& out);

// Writes a frame as a PNG image, for failure reports and the README's screenshot.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// pixels are 0xAARRGGBB (or 0xRRGGBB), rows top first; written opaque. False on failure.
bool write_frame_png(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width,
                     int32_t height);

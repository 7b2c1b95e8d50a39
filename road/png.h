#pragma once
// Writes the road canvas as a PNG file, to look at a frame outside the game.

#include <string>

#include "road/canvas.h"

namespace Unit1 {

// Returns false, leaving no promise about the file, when it cannot be written.
bool SavePng(const RoadCanvas& picture, const std::string& path);

}  // namespace Unit1

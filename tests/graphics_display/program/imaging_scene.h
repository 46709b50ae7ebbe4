// The picture of the imaging display test, shared by its program and the test that builds it
// in process.
#pragma once

// A 32-bit screen with a sprite scaled up three times and a line of text in an outline font.
void draw_imaging_scene();

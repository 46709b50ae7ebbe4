// The drawing language: a text of pen moves, turns, colours, scale and fills on dest_image.
#pragma once

struct StringDesc;

// Runs the commands of the text (see the folder's README); a bad command raises error 5 and
// stops there, with everything before it drawn.
void draw_commands(const StringDesc* text);

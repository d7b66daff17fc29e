#pragma once

// Draws the current caption in white, centred on column 150, its top edge
// bobbing between rows 240 and 340 on the caption phase.
void drawCaption();

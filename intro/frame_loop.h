#pragma once

// Runs one iteration per vertical blank until a keyboard snapshot shows
// Escape down.
void runFrameLoop();

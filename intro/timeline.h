#pragma once

// The frame-counted script: row spacings, captions and white flashes.
void runTimeline();

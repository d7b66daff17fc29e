// The page's focus, visibility and keys, as the web back end reads them: the
// window's focus and blur events, the document's visibility, and key events
// by their DOM key codes, kept as the runtime's 256-byte snapshot of
// DirectInput scan codes.
#pragma once

#include <cstdint>

namespace web {

// Starts following the page's focus, visibility and keys; stopListening
// ends it (a run's listeners go with its program).
void listenToPage();
void stopListening();
// The window has the focus, as its focus and blur events say.
bool pageFocused();
// The page is not hidden behind another tab or minimised.
bool pageVisible();
// The keys held, as the runtime's 256-byte snapshot. Keys held when the
// window loses the focus are let go.
void readPageKeys(uint8_t snapshot[256]);

}  // namespace web

/*
 * Hands a message box to the bound device and returns its answer.
 */
#include "platform/runtime.h"
#include "platform/runtime_state.h"

int ShowMessage(const char* title, const char* text, int flags) {
  return runtime::device().messageBox(title, text, flags);
}

// Opening and closing the runtime layer as a whole.
#include "platform/runtime.h"
#include "platform/runtime_state.h"

void OpenRuntime(platform::Device& device) {
  runtime::state() = runtime::State{};
  runtime::state().device = &device;
  screenActive = 0;
  // 2D drawing needs no default pen or brush made here: text is all the
  // runtime draws, in the colour set for it.
  ResetPictureDecoders();
  InitObjectStore();
  RegisterOggDecoder();
  RegisterJpegDecoder();
}

void ShutdownRuntime() {
  ReleaseAllSounds();
  ShutdownKeyboard();
  ShutdownSprites3D();
  ShutdownSprites();
  FreeObjectStore();
  ShutdownMouse();
}

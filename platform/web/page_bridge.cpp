#include "platform/web/page_bridge.h"

#include <emscripten/emscripten.h>

#include <vector>

// The page's side of the bridge. Module is the run's own module object
// (page.js makes one for every run); what a run sets up on the page hangs
// from it and goes with it.
// clang-format off
EM_JS(double, drifnox_page_now, (), {
  return performance.now();
});

EM_ASYNC_JS(double, drifnox_wait_animation_frame, (), {
  return await new Promise((resolve) => {
    // Hidden pages get no animation frames; timers still run, held back by
    // the browser.
    // The time the frame's turn came, not its stamp: after a long task the
    // stamp is from long before.
    const frame = requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve(performance.now());
    });
    const timer = setTimeout(() => {
      cancelAnimationFrame(frame);
      resolve(performance.now());
    }, 100);
  });
});

EM_ASYNC_JS(void, drifnox_yield_to_page, (), {
  // A message task: timers would be held back while the page is hidden.
  await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
});

EM_JS(int, drifnox_has_canvas, (), {
  return Module.canvas ? 1 : 0;
});

EM_JS(void, drifnox_set_canvas_size, (int width, int height), {
  Module.canvas.width = width;
  Module.canvas.height = height;
});

EM_JS(void, drifnox_put_canvas, (const void* pixels, int width, int height), {
  // The context is the canvas's own, the same for every run.
  const context = Module.canvas.getContext("2d");
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0);
});

EM_JS(void, drifnox_show_cursor, (int visible), {
  if (Module.canvas) Module.canvas.style.cursor = visible ? "" : "none";
});

EM_JS(void, drifnox_set_title, (const char* title), {
  document.title = UTF8ToString(title);
});

EM_JS(void, drifnox_listen, (), {
  if (Module.drifnoxPage) return;
  // DOM key codes and the DirectInput scan codes they are (hexadecimal).
  const table =
      "Escape:01 Digit1:02 Digit2:03 Digit3:04 Digit4:05 Digit5:06 Digit6:07 Digit7:08 " +
      "Digit8:09 Digit9:0a Digit0:0b Minus:0c Equal:0d Backspace:0e Tab:0f KeyQ:10 KeyW:11 " +
      "KeyE:12 KeyR:13 KeyT:14 KeyY:15 KeyU:16 KeyI:17 KeyO:18 KeyP:19 BracketLeft:1a " +
      "BracketRight:1b Enter:1c ControlLeft:1d KeyA:1e KeyS:1f KeyD:20 KeyF:21 KeyG:22 " +
      "KeyH:23 KeyJ:24 KeyK:25 KeyL:26 Semicolon:27 Quote:28 Backquote:29 ShiftLeft:2a " +
      "Backslash:2b KeyZ:2c KeyX:2d KeyC:2e KeyV:2f KeyB:30 KeyN:31 KeyM:32 Comma:33 " +
      "Period:34 Slash:35 ShiftRight:36 NumpadMultiply:37 AltLeft:38 Space:39 CapsLock:3a " +
      "F1:3b F2:3c F3:3d F4:3e F5:3f F6:40 F7:41 F8:42 F9:43 F10:44 NumLock:45 " +
      "ScrollLock:46 Numpad7:47 Numpad8:48 Numpad9:49 NumpadSubtract:4a Numpad4:4b " +
      "Numpad5:4c Numpad6:4d NumpadAdd:4e Numpad1:4f Numpad2:50 Numpad3:51 Numpad0:52 " +
      "NumpadDecimal:53 IntlBackslash:56 F11:57 F12:58 F13:64 F14:65 F15:66 KanaMode:70 " +
      "IntlRo:73 Convert:79 NonConvert:7b IntlYen:7d NumpadEqual:8d NumpadEnter:9c " +
      "ControlRight:9d NumpadComma:b3 NumpadDivide:b5 PrintScreen:b7 AltRight:b8 Pause:c5 " +
      "Home:c7 ArrowUp:c8 PageUp:c9 ArrowLeft:cb ArrowRight:cd End:cf ArrowDown:d0 " +
      "PageDown:d1 Insert:d2 Delete:d3 MetaLeft:db MetaRight:dc ContextMenu:dd";
  const codes = new Map(table.split(" ").map((pair) => {
    const [name, code] = pair.split(":");
    return [name, parseInt(code, 16)];
  }));
  const page = {
    focused: true,
    visible: document.visibilityState !== "hidden",
    keys: new Uint8Array(256),
  };
  const onKey = (down) => (event) => {
    const code = codes.get(event.code);
    if (code) page.keys[code] = down ? 0x80 : 0;
  };
  // Keys released elsewhere would stay down.
  const letGo = () => page.keys.fill(0);
  page.listeners = [
    [window, "keydown", onKey(true)],
    [window, "keyup", onKey(false)],
    [window, "focus", () => { page.focused = true; }],
    [window, "blur", () => { page.focused = false; letGo(); }],
    [document, "visibilitychange", () => {
      page.visible = document.visibilityState !== "hidden";
      if (!page.visible) letGo();
    }],
  ];
  for (const listener of page.listeners) listener[0].addEventListener(listener[1], listener[2]);
  Module.drifnoxPage = page;
});

EM_JS(void, drifnox_stop_listening, (), {
  const page = Module.drifnoxPage;
  if (!page) return;
  for (const listener of page.listeners) listener[0].removeEventListener(listener[1], listener[2]);
  delete Module.drifnoxPage;
});

EM_JS(int, drifnox_page_focused, (), {
  return !Module.drifnoxPage || Module.drifnoxPage.focused ? 1 : 0;
});

EM_JS(int, drifnox_page_visible, (), {
  return !Module.drifnoxPage || Module.drifnoxPage.visible ? 1 : 0;
});

EM_JS(void, drifnox_read_keys, (uint8_t* snapshot), {
  if (Module.drifnoxPage) HEAPU8.set(Module.drifnoxPage.keys, snapshot);
});

EM_JS(int, drifnox_open_sound, (int frames), {
  const context = Module.audioContext;
  if (!context || Module.drifnoxSound) return 0;
  let node;
  try {
    node = context.createScriptProcessor(frames, 0, 2);
  } catch (error) {
    return 0;
  }
  node.onaudioprocess = (event) => {
    const out = event.outputBuffer;
    const count = out.length;
    const at = Module._drifnox_fill_sound(count) >> 1;
    const left = out.getChannelData(0);
    const right = out.getChannelData(1);
    for (let i = 0; i < count; ++i) {
      left[i] = HEAP16[at + 2 * i] / 32768;
      right[i] = HEAP16[at + 2 * i + 1] / 32768;
    }
  };
  node.connect(context.destination);
  if (context.state === "suspended") context.resume().catch(() => {});
  Module.drifnoxSound = node;
  return context.sampleRate;
});

EM_JS(void, drifnox_close_sound, (), {
  const node = Module.drifnoxSound;
  if (!node) return;
  node.onaudioprocess = null;
  node.disconnect();
  delete Module.drifnoxSound;
  if (Module.audioContext.state !== "closed") Module.audioContext.close().catch(() => {});
});

EM_ASYNC_JS(void, drifnox_show_message, (const char* title, const char* text), {
  const titleText = UTF8ToString(title);
  const bodyText = UTF8ToString(text);
  if (Module.showMessage) {
    await Module.showMessage(titleText, bodyText);
  } else {
    alert(titleText + ": " + bodyText);
  }
});

EM_JS(int, drifnox_stop_requested, (), {
  return Module.stopRequested ? 1 : 0;
});

EM_JS(void, drifnox_tell_page, (const char* event), {
  if (Module.onShowEvent) Module.onShowEvent(UTF8ToString(event));
});
// clang-format on

namespace {

web::SoundFill soundFill = nullptr;
std::vector<int16_t> soundBlock;

}  // namespace

// The page's audio turn: the next block of sound, 16-bit stereo, for the
// page to copy out before the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* drifnox_fill_sound(int frames) {
  soundBlock.assign(static_cast<size_t>(frames > 0 ? frames : 0) * 2, 0);
  if (soundFill && frames > 0) soundFill(soundBlock.data(), frames);
  return soundBlock.data();
}

namespace web {

double pageNow() {
  return drifnox_page_now();
}

double waitForAnimationFrame() {
  return drifnox_wait_animation_frame();
}

void yieldToPage() {
  drifnox_yield_to_page();
}

bool hasCanvas() {
  return drifnox_has_canvas() != 0;
}

void setCanvasSize(int width, int height) {
  drifnox_set_canvas_size(width, height);
}

void putCanvas(const uint32_t* pixels, int width, int height) {
  drifnox_put_canvas(pixels, width, height);
}

void showCanvasCursor(bool visible) {
  drifnox_show_cursor(visible ? 1 : 0);
}

void setPageTitle(const char* title) {
  drifnox_set_title(title);
}

void listenToPage() {
  drifnox_listen();
}

void stopListening() {
  drifnox_stop_listening();
}

bool pageFocused() {
  return drifnox_page_focused() != 0;
}

bool pageVisible() {
  return drifnox_page_visible() != 0;
}

void readPageKeys(uint8_t snapshot[256]) {
  for (int i = 0; i < 256; ++i) snapshot[i] = 0;
  drifnox_read_keys(snapshot);
}

int openPageSound(int frames, SoundFill fill) {
  soundFill = fill;
  const int rate = drifnox_open_sound(frames);
  if (rate <= 0) soundFill = nullptr;
  return rate;
}

void closePageSound() {
  drifnox_close_sound();
  soundFill = nullptr;
}

void showPageMessage(const char* title, const char* text) {
  drifnox_show_message(title, text);
}

bool pageAskedToStop() {
  return drifnox_stop_requested() != 0;
}

void tellPage(const char* event) {
  drifnox_tell_page(event);
}

}  // namespace web

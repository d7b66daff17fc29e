#include "platform/web/page_bridge.h"

#include <emscripten/emscripten.h>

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

#include "platform/web/page_bridge.h"

#include <emscripten/emscripten.h>

// clang-format off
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

double waitForAnimationFrame() {
  return drifnox_wait_animation_frame();
}

void yieldToPage() {
  drifnox_yield_to_page();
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

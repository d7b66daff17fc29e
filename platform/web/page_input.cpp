/*
 * Registers DOM listeners that keep the page's focus, visibility and held keys in one object,
 * Module.drifnoxPage, which the functions below poll. The listeners write to it while the browser
 * has its turn, so a reader sees what had arrived by the program's last wait. The object's
 * presence also marks that listening is on: a second listenToPage changes nothing until
 * stopListening has removed it. A pressed key is 0x80 at its scan code, KeyA at 0x1e for one, and
 * 0 once released.
 */
#include "platform/web/page_input.h"

#include <emscripten/emscripten.h>

// clang-format off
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

// removeEventListener matches by function identity, so it needs the very closures kept in
// page.listeners. Deleting the object afterwards lets a later drifnox_listen register again with
// fresh state; a call without one does nothing.
EM_JS(void, drifnox_stop_listening, (), {
  const page = Module.drifnoxPage;
  if (!page) return;
  for (const listener of page.listeners) listener[0].removeEventListener(listener[1], listener[2]);
  delete Module.drifnoxPage;
});

// Without a listening object the answer is 1: the page counts as focused until events can say
// otherwise.
EM_JS(int, drifnox_page_focused, (), {
  return !Module.drifnoxPage || Module.drifnoxPage.focused ? 1 : 0;
});

EM_JS(int, drifnox_page_visible, (), {
  return !Module.drifnoxPage || Module.drifnoxPage.visible ? 1 : 0;
});

// Copies the 256 bytes into the program's memory at the address given; without listeners it leaves
// that memory untouched.
EM_JS(void, drifnox_read_keys, (uint8_t* snapshot), {
  if (Module.drifnoxPage) HEAPU8.set(Module.drifnoxPage.keys, snapshot);
});

// clang-format on

namespace web {

// Tracking starts with the focus taken as held, no key down and the visibility read from the
// document.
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
  // Clears the snapshot first, so that a caller who is not listening reads every key as up and not
  // stale bytes.
  for (int i = 0; i < 256; ++i) snapshot[i] = 0;
  drifnox_read_keys(snapshot);
}

}  // namespace web

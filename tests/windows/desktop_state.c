/* Prints what the user sees of the desktop while another program of the same
 * Wine prefix is in front: "cursor shown" or "cursor hidden" (the cursor
 * count of the foreground window's thread), then the display's current mode
 * as "mode WIDTHxHEIGHTxBITS". */
#include <stdio.h>
#include <windows.h>

int main(void) {
  CURSORINFO cursor;
  DEVMODEA mode;
  cursor.cbSize = sizeof cursor;
  if (!GetCursorInfo(&cursor)) return 1;
  printf("cursor %s\n", (cursor.flags & CURSOR_SHOWING) ? "shown" : "hidden");
  ZeroMemory(&mode, sizeof mode);
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode)) return 1;
  printf("mode %lux%lux%lu\n", (unsigned long)mode.dmPelsWidth, (unsigned long)mode.dmPelsHeight,
         (unsigned long)mode.dmBitsPerPel);
  return 0;
}

/* Prints the text of a message box shown by another program in the same Wine
 * prefix: box_text TITLE waits up to thirty seconds for a dialog window with that
 * title and prints the text of each of its static controls that has any, one
 * a line. Exit code 1 when no such box appears. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static BOOL CALLBACK printStatic(HWND control, LPARAM unused) {
  char className[64];
  char text[1024];
  (void)unused;
  if (!GetClassNameA(control, className, sizeof className)) return TRUE;
  if (strcmp(className, "Static") != 0) return TRUE;
  if (GetWindowTextA(control, text, sizeof text) > 0) printf("%s\n", text);
  return TRUE;
}

int main(int argc, char** argv) {
  HWND box = NULL;
  int tries;
  if (argc != 2) {
    fprintf(stderr, "usage: box_text TITLE\n");
    return 2;
  }
  for (tries = 0; tries < 600 && !box; ++tries) {
    box = FindWindowA("#32770", argv[1]);
    if (!box) Sleep(50);
  }
  if (!box) return 1;
  EnumChildWindows(box, printStatic, 0);
  return 0;
}

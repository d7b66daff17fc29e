/* Loaded into `drifnox` with LD_PRELOAD by bench/sdl_start.sh: counts the
 * frames SDL shows (renderer presents and window-surface updates) and keeps
 * in the file named by DRIFNOX_PROBE_FILE, rewritten after each, the
 * wall-clock time of the first and the last in nanoseconds and the count. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static long long first_ns, count;
static int report_fd = -2;

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void shown(void) {
  const long long now = now_ns();
  if (count++ == 0) first_ns = now;
  if (report_fd == -2) {
    const char* file = getenv("DRIFNOX_PROBE_FILE");
    report_fd = file ? open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  if (report_fd < 0) return;
  char line[64];
  const int length = snprintf(line, sizeof line, "%019lld %019lld %012lld\n", first_ns, now, count);
  if (length > 0) (void)!pwrite(report_fd, line, (size_t)length, 0);
}

static void* real(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*call)(SDL_Renderer*);
  if (!call) call = (void (*)(SDL_Renderer*))real("SDL_RenderPresent");
  call(renderer);
  shown();
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*call)(SDL_Window*);
  if (!call) call = (int (*)(SDL_Window*))real("SDL_UpdateWindowSurface");
  const int result = call(window);
  shown();
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count_of) {
  static int (*call)(SDL_Window*, const SDL_Rect*, int);
  if (!call) call = (int (*)(SDL_Window*, const SDL_Rect*, int))real("SDL_UpdateWindowSurfaceRects");
  const int result = call(window, rects, count_of);
  shown();
  return result;
}

// Presenting the newest frame: keeping the window the frame's size, full-screen switches, and
// drawing: pixels as they are straight to the window (or with OpenGL where its visual does not
// allow that), or a textured quad when scaled.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cstdio>

#include "core/run_state.h"
#include "display/frame_geometry.h"
#include "display/frame_ring.h"
#include "display/present_direct.h"
#include "display/present_scaled.h"
#include "display/window.h"
#include "display/window_internal.h"
#include "display/window_scale.h"

std::atomic<int32_t> window_width{640}, window_height{400};
std::atomic<int32_t> previous_window_width{640}, previous_window_height{400};
std::atomic<int32_t> last_frame_width{640}, last_frame_height{400};
std::atomic<int32_t> current_frame_width{640}, current_frame_height{400};
// Plain floats derived from the sizes above; 640/400 gives the initial 1.6.
float frame_aspect = 1.6f;
float window_aspect = 1.6f;
// Starts at 1, so redisplay_wait_ms keeps polling every 8 ms until the first on_reshape clears it.
std::atomic<int32_t> reshape_pending{1};
std::atomic<int32_t> force_redraw{0};
std::atomic<int32_t> fit_window_to_frame{1};
// 0 is the ordinary window sized by the player; 2 makes draw_scaled magnify with smoothing.
std::atomic<int32_t> resize_mode{0};
std::atomic<int32_t> resize_event_pending{0};
std::atomic<int32_t> resize_event_width{0}, resize_event_height{0};
// -1 means no request; 0 asks to leave full screen; any other value becomes full_screen_mode once
// game mode is entered.
std::atomic<int32_t> full_screen_request{-1};
std::atomic<int32_t> full_screen_mode{0};
std::atomic<int32_t> full_screen_kind{0};
std::atomic<int32_t> full_screen_smooth{0};
std::atomic<int32_t> target_width{0}, target_height{0};
MouseMappingState MouseMapping;

namespace {

// Only taken when entering from a window, so going from one full-screen request to another still
// returns to the first window.
int saved_window = 0;
// Set by a reshape that changed the size. Mesa's software drawable learns a new window size
// only at a buffer swap, so the first drawing after a resize would land at the old size.
bool drawable_stale = false;

// Stores how window coordinates map back onto frame pixels for MouseMapping: offset, frame pixels
// per window pixel, and the largest coordinate.
void mapping_set(int32_t offset_x, int32_t offset_y, float scale_x, float scale_y, int32_t limit_x,
                 int32_t limit_y) {
  MouseMapping.map_offset_x.store(offset_x, kRelaxed);
  MouseMapping.map_offset_y.store(offset_y, kRelaxed);
  MouseMapping.map_scale_x.store(scale_x, kRelaxed);
  MouseMapping.map_scale_y.store(scale_y, kRelaxed);
  MouseMapping.map_limit_x.store(limit_x, kRelaxed);
  MouseMapping.map_limit_y.store(limit_y, kRelaxed);
}

// Window fitting. True when the display ends here because the window is being resized.
bool fit_window(int32_t fw, int32_t fh) {
  current_frame_width.store(fw, kRelaxed);
  current_frame_height.store(fh, kRelaxed);
  frame_aspect = float(fw) / float(fh);
  bool frame_changed = false;
  if (fw != last_frame_width.load(kRelaxed) || fh != last_frame_height.load(kRelaxed)) {
    last_frame_width.store(fw, kRelaxed);
    last_frame_height.store(fh, kRelaxed);
    frame_changed = true;
  }
  const int32_t ww = window_width.load(kRelaxed), wh = window_height.load(kRelaxed);
  const float ratio = float(ww) / float(wh);
  // A window ratio that matches neither the last ratio set here nor the frame's means the window
  // was resized by hand. A proportional size is requested, and the current frame is still drawn,
  // hence false.
  if (resize_mode.load(kRelaxed) != 0 && ratio != window_aspect && ratio != frame_aspect) {
    const WindowSize size = proportional_window(ww, wh, previous_window_width.load(kRelaxed),
                                                previous_window_height.load(kRelaxed), fw, fh);
    const int32_t nw = size.width, nh = size.height;
    window_aspect = float(nw) / float(nh);
    reshape_pending.store(1, kRelaxed);
    glutReshapeWindow(nw, nh);
    glutPostRedisplay();
    return false;
  }
  // An ordinary window is the player's to size: the frame keeps a whole-number scale in it.
  if (resize_mode.load(kRelaxed) == 0) return scale_fit_window(fw, fh, frame_changed, ww, wh);
  // Refits to the frame's exact size only when the sizes differ and either fitting is always on or
  // the frame itself changed size. The reshape then ends this display.
  if ((fw != ww || fh != wh) && (fit_window_to_frame.load(kRelaxed) == 1 || frame_changed)) {
    window_size_free();
    glutReshapeWindow(fw, fh);
    glutPostRedisplay();
    reshape_pending.store(1, kRelaxed);
    return true;
  }
  return false;
}

bool game_mode_enter(int32_t request, int32_t width, int32_t height) {
  char mode[48];
  // For example, 640x400 gives "640x400:32".
  std::snprintf(mode, sizeof mode, "%dx%d:32", width, height);
  glutGameModeString(mode);
  if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) return false;
  if (full_screen_mode.load(kRelaxed) == 0) saved_window = glutGetWindow();
  glutEnterGameMode();
  target_width.store(width, kRelaxed);
  target_height.store(height, kRelaxed);
  // Game mode makes a new window, so callbacks and the window owner are set up again for it.
  window_callbacks_register();
  window_owner_publish();
  full_screen_mode.store(request, kRelaxed);
  // The request is consumed, so the switch is not retried on the next display.
  full_screen_request.store(-1, kRelaxed);
  return true;
}

// Full-screen switches. True when the display ends here.
bool full_screen_switch(int32_t fw, int32_t fh) {
  const int32_t request = full_screen_request.load(kRelaxed);
  if (request == 0) {
    glutLeaveGameMode();
    if (saved_window) glutSetWindow(saved_window);
    window_callbacks_register();
    window_owner_publish();
    full_screen_mode.store(0, kRelaxed);
    full_screen_request.store(-1, kRelaxed);
    return true;
  }
  // The frame's own size is tried first. Only the screen-size fallback sets full_screen_kind,
  // which makes draw_slot scale the frame to that screen.
  if (game_mode_enter(request, fw, fh)) return true;
  if (game_mode_enter(request, glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT))) {
    full_screen_kind.store(request, kRelaxed);
    return true;
  }
  // When neither size is possible the request is dropped and false is returned, so the frame is
  // still drawn in the window.
  full_screen_mode.store(0, kRelaxed);
  full_screen_request.store(-1, kRelaxed);
  return false;
}

// Called before each drawing step, so that states left enabled elsewhere do not alter the frame's
// pixels.
void disable_states() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
}

Letterbox letterbox_compute(int32_t fw, int32_t fh) {
  const Letterbox box =
      letterbox_for(target_width.load(kRelaxed), target_height.load(kRelaxed), fw, fh);
  mapping_set(box.offset_x, box.offset_y, box.scale_x, box.scale_y, box.limit_x, box.limit_y);
  // The placement is published only when a box is in use; draw_scaled publishes the full-target
  // placement otherwise.
  if (box.on) frame_placement_publish(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, fw, fh);
  return box;
}

void draw_unscaled(int32_t fw, int32_t fh, const uint32_t* pixels) {
  const int32_t ww = window_width.load(kRelaxed), wh = window_height.load(kRelaxed);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, ww, wh);
  glMatrixMode(GL_PROJECTION);
  // The top edge is y 0, and glPixelZoom(1, -1) draws rows downward from the raster position. The
  // frame's first row therefore lands at the window's top.
  glOrtho(0, ww, wh, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glRasterPos2f(0, 0);
  glPixelZoom(1, -1);
  // 1:1 mapping: window pixel equals frame pixel, clamped to fw-1, fh-1.
  mapping_set(0, 0, 1.0f, 1.0f, fw - 1, fh - 1);
  frame_placement_publish(0, 0, fw, fh, fw, fh);
  glDrawPixels(fw, fh, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

void scaled_projection() {
  const int32_t tw = target_width.load(kRelaxed), th = target_height.load(kRelaxed);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // gluOrtho2D puts y 0 at the bottom. The scale and translate turn y into th - y, so y 0 reaches
  // the top and y th the bottom. The viewport is only set in a window; in game mode it is left as
  // it is.
  gluOrtho2D(0, tw, 0, th);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1, -1, 1);
  glTranslatef(0, float(-th), 0);
  if (full_screen_mode.load(kRelaxed) == 0) {
    glViewport(0, 0, window_width.load(kRelaxed), window_height.load(kRelaxed));
  }
}

// Texture coordinate (0,0) goes with (x0,y0), the top-left corner, because the texture's first row
// is the frame's top row.
void quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool textured) {
  glBegin(GL_QUADS);
  if (textured) glTexCoord2f(0, 0);
  glVertex2i(x0, y0);
  if (textured) glTexCoord2f(1, 0);
  glVertex2i(x1, y0);
  if (textured) glTexCoord2f(1, 1);
  glVertex2i(x1, y1);
  if (textured) glTexCoord2f(0, 1);
  glVertex2i(x0, y1);
  glEnd();
}

void draw_scaled(int32_t fw, int32_t fh, const uint32_t* pixels, const Letterbox& box) {
  glBindTexture(GL_TEXTURE_2D, 0xFFFFFFFFu);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fw, fh, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  scaled_projection();
  glEnable(GL_TEXTURE_2D);
  const bool windowed = full_screen_mode.load(kRelaxed) == 0;
  const bool smooth =
      windowed ? resize_mode.load(kRelaxed) == 2 : full_screen_smooth.load(kRelaxed) == 1;
  // Minification always filters linearly; only magnification switches between smooth and nearest.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const int32_t tw = target_width.load(kRelaxed), th = target_height.load(kRelaxed);
  if (box.on) {
    quad(box.x0, box.y0, box.x1, box.y1, true);
  } else {
    // With no letterbox the frame stretches over the whole target, at frame pixels per target
    // pixel in each axis.
    mapping_set(0, 0, float(fw) / float(tw), float(fh) / float(th), tw - 1, th - 1);
    frame_placement_publish(0, 0, tw, th, fw, fh);
    quad(0, 0, tw, th, true);
  }
}

void draw_bars(const Letterbox& box) {
  const int32_t tw = target_width.load(kRelaxed), th = target_height.load(kRelaxed);
  scaled_projection();
  glColor3f(0, 0, 0);
  // sides means bars left and right of the box over its height; otherwise bars above and below it
  // across its width.
  if (box.sides) {
    quad(0, box.y0, box.x0, box.y1, false);
    quad(box.x1, box.y0, tw, box.y1, false);
  } else {
    quad(box.x0, 0, box.x1, box.y0, false);
    quad(box.x0, box.y1, box.x1, th, false);
  }
  // Back to white, since the textured quads are drawn with the current colour.
  glColor3f(1, 1, 1);
}

void placement_mapping(const ScaledPlacement& p, int32_t fw, int32_t fh) {
  // The offsets are the placement's origin negated, with scale in frame pixels per window pixel.
  mapping_set(-p.x, -p.y, float(fw) / float(p.width), float(fh) / float(p.height), p.width - 1,
              p.height - 1);
  frame_placement_publish(p.x, p.y, p.width, p.height, fw, fh);
}

// The ordinary window drawn with OpenGL, where the X server cannot take the frame's pixels:
// a textured quad on the placement, black around it.
void draw_placed(int32_t fw, int32_t fh, const uint32_t* pixels, const ScaledPlacement& p) {
  const int32_t ww = window_width.load(kRelaxed), wh = window_height.load(kRelaxed);
  // The target becomes the window, so that scaled_projection and the quad use window coordinates.
  target_width.store(ww, kRelaxed);
  target_height.store(wh, kRelaxed);
  disable_states();
  glClear(GL_COLOR_BUFFER_BIT);
  glClear(GL_DEPTH_BUFFER_BIT);
  glBindTexture(GL_TEXTURE_2D, 0xFFFFFFFFu);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fw, fh, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  scaled_projection();
  glEnable(GL_TEXTURE_2D);
  const GLint filter = p.smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  quad(p.x, p.y, p.x + p.width, p.y + p.height, true);
  disable_states();
  placement_mapping(p, fw, fh);
}

// Draws the slot; false when it went to the window directly, so that there is nothing to swap.
bool draw_slot(FrameSlot& slot) {
  const int32_t fw = slot.width.load(kRelaxed), fh = slot.height.load(kRelaxed);
  const uint32_t* pixels = slot.pixels.load(kRelaxed);
  // Marked shown before the pause check, so a paused frame still counts as shown. present_frame
  // then leaves it alone until a new frame, a request or force_redraw.
  slot.shown.store(1, kRelaxed);
  const bool windowed = full_screen_mode.load(kRelaxed) == 0;
  const bool scaled = full_screen_kind.load(kRelaxed) != 0 || resize_mode.load(kRelaxed) != 0;
  ScaledPlacement placed;
  if (windowed && !scaled) {
    // While paused nothing new may show; the window keeps its image as with an unswapped
    // back buffer.
    if (paused.load(kRelaxed) & 1) return false;
    const int32_t ww = window_width.load(kRelaxed), wh = window_height.load(kRelaxed);
    placed = scaled_placement(ww, wh, fw, fh);
    Display* dpy = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    // Pixels as they are at 1x; scaled by the X server otherwise.
    if (placed.multiple == 1
            ? present_direct_at(dpy, window, fw, fh, pixels, placed.x, placed.y, ww, wh)
            : present_scaled(dpy, window, fw, fh, pixels, placed, ww, wh)) {
      placement_mapping(placed, fw, fh);
      return false;
    }
  }
  if (scaled && windowed) {
    target_width.store(window_width.load(kRelaxed), kRelaxed);
    target_height.store(window_height.load(kRelaxed), kRelaxed);
  }
  // One cleared swap after a size change lets the software drawable take the new size before the
  // real drawing.
  if (drawable_stale && !(paused.load(kRelaxed) & 1)) {
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    drawable_stale = false;
  }
  // An ordinary window at scale 1 with the frame at the origin falls through to draw_unscaled in
  // the loop below. Any other placement is drawn as a textured quad.
  if (windowed && !scaled && !(placed.multiple == 1 && placed.x == 0 && placed.y == 0)) {
    draw_placed(fw, fh, pixels, placed);
    return true;
  }
  Letterbox box;
  // Only pass 1 (frame) and pass 4 (bars) draw. For full_screen_kind 2 the letterbox is computed
  // again on each pass.
  for (int pass = 1; pass <= 4; ++pass) {
    disable_states();
    if (full_screen_kind.load(kRelaxed) == 2) box = letterbox_compute(fw, fh);
    if (pass == 1) {
      glClear(GL_COLOR_BUFFER_BIT);
      glClear(GL_DEPTH_BUFFER_BIT);
      if (scaled) {
        draw_scaled(fw, fh, pixels, box);
      } else {
        draw_unscaled(fw, fh, pixels);
      }
    } else if (pass == 4 && box.on) {
      draw_bars(box);
    }
  }
  return true;
}

}  // namespace

void present_frame() {
  if (oldest_slot.load(kRelaxed) == 0) return;
  frame_ring_supersede_older();
  // The acquire pairs with frame_ring_commit's release, so the slot's size and pixels are
  // complete.
  const int32_t s = newest_slot.load(std::memory_order_acquire);
  FrameSlot& slot = FrameRing[s];
  const bool request = full_screen_request.load(kRelaxed) != -1;
  // Skips a frame already shown unless a full-screen request or a forced redraw is pending.
  if (slot.shown.load(kRelaxed) && !request && force_redraw.load(kRelaxed) == 0) return;
  force_redraw.store(0, kRelaxed);
  const int32_t fw = slot.width.load(kRelaxed), fh = slot.height.load(kRelaxed);
  if (full_screen_mode.load(kRelaxed) == 0 && !request && fit_window(fw, fh)) return;
  // Full-screen switches wait until no reshape is pending.
  if (reshape_pending.load(kRelaxed) == 0 && full_screen_request.load(kRelaxed) != -1 &&
      full_screen_switch(fw, fh)) {
    return;
  }
  const bool drawn = draw_slot(slot);
  // Run again after drawing: a frame committed during the draw makes the drawn one superseded, so
  // it can be freed.
  frame_ring_supersede_older();
  if (drawn && !(paused.load(kRelaxed) & 1)) glutSwapBuffers();
}

namespace {
// While the window waits for a reshape it asked for, the display looks again this often, as it
// did on every redisplay tick: a request the window system did not grant is repeated.
constexpr int kReshapeRetryMs = 8;
}  // namespace

int redisplay_wait_ms() {
  // -1 means no retry timer while no reshape is awaited.
  return reshape_pending.load(kRelaxed) != 0 ? kReshapeRetryMs : -1;
}

void on_reshape(int width, int height) {
  resize_event_width.store(width, kRelaxed);
  resize_event_height.store(height, kRelaxed);
  // -1 marks a window-system resize event waiting to be handled, with its size in the two fields
  // above.
  resize_event_pending.store(-1, kRelaxed);
  if (width != window_width.load(kRelaxed) || height != window_height.load(kRelaxed)) {
    drawable_stale = true;
  }
  // The size before this event is kept for proportional_window's next fit.
  previous_window_width.store(window_width.load(kRelaxed), kRelaxed);
  previous_window_height.store(window_height.load(kRelaxed), kRelaxed);
  window_width.store(width, kRelaxed);
  window_height.store(height, kRelaxed);
  reshape_pending.store(0, kRelaxed);
  // The window's contents may be lost or the wrong size, so the newest frame is drawn again even
  // though it was shown.
  force_redraw.store(1, kRelaxed);
  scale_on_reshape(width, height);
}

// The idle benchmark's yardstick: a minimal FreeGLUT program that presents a changing 640 x 480
// frame 30 times a second, drawn the way the runtime draws the game's frames; with an argument
// k, k times enlarged in a window k times the frame's size.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xFF000000u);
int tick = 0;
int scale = 1;

void display() {
  glViewport(0, 0, kWidth * scale, kHeight * scale);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth * scale, kHeight * scale, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(0, 0);
  glPixelZoom(float(scale), float(-scale));
  glDrawPixels(kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, frame.data());
  glutSwapBuffers();
}

// A small part of the frame changes each time, as a countdown would.
void next_frame(int) {
  ++tick;
  for (int y = 16; y < 32; ++y)
    for (int x = 256; x < 352; ++x)
      frame[size_t(y) * kWidth + x] = ((x + y + tick) & 4) ? 0xFFAAAAAAu : 0xFF000000u;
  glutPostRedisplay();
  glutTimerFunc(33, next_frame, 0);
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  if (argc > 1) scale = std::clamp(std::atoi(argv[1]), 1, 8);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(kWidth * scale, kHeight * scale);
  glutCreateWindow("glut baseline");
  glutDisplayFunc(display);
  glutTimerFunc(33, next_frame, 0);
  glutMainLoop();
}

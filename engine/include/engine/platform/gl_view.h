#pragma once
// The headless GL view: a named frame of pixels, the design resolution laid over it, and the
// conversion of frame pixels (y down) to world positions (design units, y up). No GL context
// exists; the context attributes are only stored so they can be reported.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/events/key_code.h"  // events
#include "engine/math/geometry.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

struct ContextAttributes {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;
  int depth = 0;
  int stencil = 0;
  int multisamplingCount = 0;
  bool operator==(const ContextAttributes&) const = default;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchPoint {
  intptr_t id = 0;
  Vec2 location;  // world
};

class GLView : public Ref {
 public:
  // Receives converted touches; the event dispatcher installs itself here.
  using TouchHandler = std::function<void(TouchPhase, const std::vector<TouchPoint>&)>;

  // A view with the default frame size (set by the glue or the test harness).
  static GLView* create(const std::string& viewName);
  static GLView* createWithFrame(const std::string& viewName, const Rect& rect, float frameZoom = 1);
  static void setDefaultFrameSize(const Size& size);
  static Size getDefaultFrameSize();

  static void setContextAttributes(const ContextAttributes& attributes);
  static ContextAttributes getContextAttributes();
  // Back to the defaults (test reset).
  static void resetStatics();

  const std::string& getViewName() const { return name_; }
  void setFrameSize(float width, float height);
  Size getFrameSize() const { return frame_; }
  float getFrameZoom() const { return zoom_; }

  // Until a design resolution is set, the design size is the frame size at scale 1.
  void setDesignResolution(float width, float height, ResolutionPolicy policy);
  Size getDesignResolution() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // The design area in frame pixels.
  Rect getViewport() const { return viewport_; }

  // x' = (x − viewport.x) / scaleX, y' = designHeight − (y − viewport.y) / scaleY
  Vec2 framePixelsToWorld(const Vec2& pixels) const;

  // Touches in frame pixels, y down.
  void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);
  void setTouchHandler(TouchHandler handler) { touchHandler_ = std::move(handler); }

  // events: a key pressed or released on the device; the director installs the handler.
  using KeyHandler = std::function<void(KeyCode, bool pressed)>;
  void dispatchKey(KeyCode key, bool pressed);
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

 private:
  GLView(std::string name, Size frame, float zoom);
  void recompute();
  void deliver(TouchPhase phase, int count, const intptr_t ids[], const float xs[], const float ys[]);

  std::string name_;
  Size frame_;
  float zoom_ = 1;
  Size requested_;  // as asked; fixed-width and fixed-height adapt one side of it
  Size design_;
  bool hasDesign_ = false;
  ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
  float scaleX_ = 1;
  float scaleY_ = 1;
  Rect viewport_;
  TouchHandler touchHandler_;
  KeyHandler keyHandler_;  // events
};

}  // namespace engine

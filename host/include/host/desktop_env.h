#pragma once
// A JNIEnv for the desktop, without a JVM: a real JNI function table whose entries answer from a
// JavaRegistry. It fills in the functions the engine's JNI helper uses (class and static-method
// lookup, the static calls of every result type, exceptions, UTF strings, byte and int arrays,
// local references); every other entry is null.
//
// It behaves as a strict JVM would where that catches faults in native code: a missing class or
// method fails with a pending exception, Java strings hold UTF-16 and take and give modified
// UTF-8 only, and breaches of the JNI rules (a call made while an exception is pending, a handle
// of the wrong kind or one already deleted, a static call whose result type does not match the
// method's signature, buffers released twice) are logged and listed in misuses().
//
// The environment owns every object it hands out as a handle; DeleteLocalRef frees one, reset()
// frees them all. Handles are only ever keys here: a stale or foreign handle is looked up, found
// missing and reported, never dereferenced.
#include <jni.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/java_registry.h"

namespace engine::java {

class DesktopEnv {
 public:
  explicit DesktopEnv(JavaRegistry& registry = JavaRegistry::instance());
  ~DesktopEnv();
  DesktopEnv(const DesktopEnv&) = delete;
  DesktopEnv& operator=(const DesktopEnv&) = delete;

  // The shared environment over JavaRegistry::instance(); it lives for the process.
  static DesktopEnv& instance();

  JNIEnv* env();
  JavaRegistry& registry();

  // Frees every object and buffer still handed out, drops a pending exception and the misuse list.
  void reset();

  // Local references handed out and not yet deleted.
  size_t liveObjects() const;
  // UTF chars and array elements handed out and not yet released.
  size_t pinnedBuffers() const;
  bool exceptionPending() const;
  std::vector<std::string> misuses() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Installs the shared desktop environment as the engine's JNI environment (jni::Helper::setEnv).
DesktopEnv& installDesktopEnv();

}  // namespace engine::java

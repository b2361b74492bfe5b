// What the JVM runs when it loads the game's shared library: the engine's JNI helper gets the
// JVM, so calls from the game into the app's Java side reach it from any thread.
#include "engine/jni/jni_helper.h"
#include "engine/jni/jni_types.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  engine::jni::Helper::setJavaVM(vm);
  return JNI_VERSION_1_6;
}

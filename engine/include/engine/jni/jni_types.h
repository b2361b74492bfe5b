#pragma once
// The JNI types (JNIEnv, jclass, jstring, jint, ...) for functions exported to the Java side.
// They come from the platform's own jni.h, so native signatures match the JVM's exactly.
#include <jni.h>

// The game's native entry point. The platform glue calls it once, on the GL thread and with that
// thread's environment, before the application's context attributes and launch.
extern "C" void engine_android_main(JNIEnv* env);

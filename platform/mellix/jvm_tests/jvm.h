#pragma once
// A real JVM for the tests that drive the bridge against Java classes of ours.
#include <jni.h>

#include <string>
#include <vector>

namespace mellix::test {

// Starts the process's one JVM on first use, with `classPath` and checked JNI (the JVM itself
// then reports any breach of the JNI rules), and installs it as the engine's JNI environment.
// Later calls reinstall the same JVM; null when it cannot be started.
JavaVM* startJvm(const std::string& classPath);

// What the JVM printed since the last call: its warnings about JNI use among them.
std::vector<std::string> takeJvmOutput();

}  // namespace mellix::test

#pragma once
// What the Java side answers to mellix::pickImage() and to saving a picture, as engine custom
// events. The user data lives only during the synchronous dispatch: listeners copy what they keep.
#include <cstdint>
#include <string>

// User data: an ImagePickResult.
inline constexpr const char* kImagePickerEvent = "ImagePickerEvent";
// User data: the int32_t status.
inline constexpr const char* kImageSaveEvent = "ImageSaveEvent";

struct ImagePickResult {
  std::string path;  // as the Java side gave it
  // 0 a picture was picked, 2 the permission is missing; other values mean nothing here.
  int32_t status = 0;
};

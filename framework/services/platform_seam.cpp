#include "framework/services/platform_seam.h"

namespace zorva {

PlatformSeam& platformSeam() {
  static PlatformSeam seam;
  return seam;
}

}  // namespace zorva

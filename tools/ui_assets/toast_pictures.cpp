#include "tools/ui_assets/toast_pictures.h"

#include "tools/ui_assets/popup_pictures.h"

namespace ui_assets {

std::vector<std::pair<std::string, tools::Picture>> toastPngs() {
  // The toast slices it with caps of 12 on every side around an 8 x 12 middle, so the corners'
  // radius stays within 12 and the picture is 12 + 8 + 12 wide and 12 + 12 + 12 high.
  return {{"toast_bg.png", roundedBox(32, 36, 12, tools::Rgba{40, 40, 48, 220})}};
}

}  // namespace ui_assets

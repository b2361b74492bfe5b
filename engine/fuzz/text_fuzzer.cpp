// Runs arbitrary bytes through the bitmap-font reader and the rich-text markup reader, and
// lays the markup out, checking what layouts promise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/text/bitmap_font.h"
#include "engine/text/font_metrics.h"
#include "engine/text/label.h"
#include "engine/text/rich_text.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  engine::logcap::clear();
  engine::resetFontState();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto font = engine::BitmapFont::parse(text)) {
    check(font->lineHeight() > 0);
    check(std::isfinite(font->averageAdvance()));
  }

  // The first byte picks the wrap width, so short inputs reach both wrapping and no wrapping.
  const float width = size > 0 ? static_cast<float>(data[0] % 64) * 4.f : 0.f;
  engine::ui::RichText* rich =
      engine::ui::RichText::createWithMarkup(std::string(text), {{engine::ui::RichText::kFontSize, "10"}});
  check(rich != nullptr);
  rich->setAdaptContentSize(size % 2 == 0);
  rich->setWrapMode(size % 3 == 0 ? engine::ui::WrapMode::PerChar : engine::ui::WrapMode::PerWord);
  rich->setContentSize({width, 0});
  rich->layoutText();
  const engine::Size& s = rich->getContentSize();
  check(std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0);
  for (const engine::ui::RichPiece& p : rich->pieces()) {
    check(p.element < rich->elements().size());
    check(p.line >= 0 && p.line < rich->getLineCount());
  }

  engine::Label* label = engine::Label::createWithSystemFont(std::string(text), "", 10, {width, 0});
  check(label != nullptr);
  check(std::isfinite(label->getContentSize().width));

  engine::AutoreleasePool::current().drain();
  return 0;
}

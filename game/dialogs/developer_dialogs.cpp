/*
 * Builds two tool dialogs in code, without layout files. The size chooser draws its rows from a
 * table that points at the dialog's own width, height and label members, so one loop serves both
 * sides; the buttons change the values through step until NEW passes them on. The check dialog
 * runs the whole check while its content is built and lays the report out as labels.
 */
#include "game/dialogs/developer_dialogs.h"

#include <string>

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/level_check.h"

namespace {

constexpr engine::Color4B kSizeText{51, 51, 51, 255};
constexpr float kSizeFont = 40;
constexpr float kStepApart = 100;
constexpr float kCheckFont = 30;

}  // namespace

// ---- NewSizeDialog

void NewSizeDialog::makeContent() {
  engine::NineSliceSprite* bg = createBg({kWidth, kHeight});
  if (!bg) {
    // The chooser still works without its board picture.
    engine::log("[NewSize] the dialog's board picture is missing; a bare panel stands in");
    // Takes the same size and is centred on the screen, so the rows below can use the same
    // coordinates on either content.
    auto* bare = engine::Node::create();
    bare->setContentSize({kWidth, kHeight});
    bare->setAnchorPoint({0.5f, 0.5f});
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    bare->setPosition(visible.width / 2, visible.height / 2);
    content = bare;
  } else {
    content = bg;
  }
  createCloseBtn();

  struct Row {
    const char* name;
    int* value;
    engine::Label** label;
    float y;
  };
  // The rows sit at 450 and 350, measured up from the bottom of the 600 high panel.
  const Row rows[] = {{"W:", &width_, &widthLabel_, kHeight - 150}, {"H:", &height_, &heightLabel_, kHeight - 250}};
  for (const Row& r : rows) {
    if (engine::Label* name = zorva::makeLabel(content, r.name, kSizeFont, kSizeText)) name->setPosition(100, r.y);
    engine::Label* value = zorva::makeLabel(content, std::to_string(*r.value), kSizeFont, kSizeText);
    // Without a value label the row gets no buttons, because step needs that label to write to.
    if (!value) continue;
    value->setPosition(kWidth / 2, r.y);
    *r.label = value;
    const std::pair<const char*, int> steps[] = {{"ic_sub.png", -1}, {"ic_add.png", 1}};
    for (const auto& [icon, by] : steps) {
      auto* button = zorva::make<zorva::FlatButton>(content, icon);
      if (!button) continue;
      // Sized by hand so a missing picture still leaves a button to press.
      button->setContentSize({80, 80});
      button->setName(by < 0 ? std::string(r.name) + "sub" : std::string(r.name) + "add");
      // The step is -1 or 1, so the buttons stand at 231 and 431, on either side of the value at
      // 331.
      button->setPosition(kWidth / 2 + by * kStepApart, r.y);
      int* field = r.value;
      button->setCallBack([this, field, value, step = by] { this->step(*field, step, value); });
    }
  }

  auto* create = zorva::make<zorva::FlatButton>(content, "");
  if (!create) return;
  create->setName("btn_new");
  create->setContentSize({500, 108});
  create->setText("NEW", 32);
  create->setBackgroundColor({21, 101, 192, 255}, {30, 136, 229, 255});
  create->setPosition(kWidth / 2, 120);
  create->setCallBack([this] {
    if (isDismissing()) return;
    // The callback gets the size before the dialog starts to close.
    if (onNew_) onNew_(width_, height_);
    dismiss();
  });
}

void NewSizeDialog::step(int& value, int by, engine::Label* label) {
  value += by;
  label->setString(std::to_string(value));
}

// ---- PuzzleCheckResultDialog

bool PuzzleCheckResultDialog::init() {
  if (!PopupBase::init({kWidth, kHeight}, 0)) return false;
  setTitle("PUZZLE CHECK");
  return true;
}

void PuzzleCheckResultDialog::makeContent() {
  content = engine::Node::create();
  content->setContentSize({kWidth, kHeight});
  content->setAnchorPoint({0.5f, 0.5f});  // the popup centres it on its panel
  // Every board record is read here, at once; the puzzles keep them.
  const PuzzleCheckReport report = checkWorlds();
  for (const std::string& error : report.errors) {
    engine::Label* label = zorva::makeBoldLabel(content, error, kCheckFont, engine::Color4B::WHITE);
    if (!label) continue;
    // Placed by the number of labels kept so far, so a label that could not be made leaves no gap:
    // the first error is at 626 - 200 = 426, the second at 376.
    label->setPosition(kWidth / 2, kHeight - (static_cast<float>(errors_.size()) * 50 + 200));
    errors_.emplace_back(label);
  }
  result_ = zorva::makeBoldLabel(content, report.result(), kCheckFont, engine::Color4B::WHITE);
  if (result_) result_->setPosition(kWidth / 2, kHeight - 100);
}

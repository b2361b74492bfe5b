#pragma once
// A box that is ticked or not. It shows a background picture for its press state (normal,
// pressed, disabled) and, while selected, the cross on top (its disabled form while disabled).
// A state without a picture of its own shows the normal background, or the normal cross.
// Touch is on: a click toggles the selection and tells the event listener, before the Ended
// report and the click listener; a disabled box claims no touch and so never toggles.
// setSelected changes the state without telling anyone. The content size is the normal
// background's size; the pictures sit at its centre.
#include <functional>
#include <string>

#include "engine/ui/widget.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

// Where a picture name is looked up: an image file, or a frame of the sprite-frame cache.
enum class TextureResType { Local, Plist };
enum class CheckBoxEvent { Selected, Unselected };

class CheckBox : public Widget {
 public:
  using EventCallback = std::function<void(Ref*, CheckBoxEvent)>;

  // Empty names leave that state without a picture. A picture that cannot be found is logged
  // and leaves its state empty; the box is made all the same.
  static CheckBox* create();
  static CheckBox* create(const std::string& background, const std::string& cross,
                          TextureResType type = TextureResType::Plist);
  static CheckBox* create(const std::string& background, const std::string& backgroundSelected,
                          const std::string& cross, const std::string& backgroundDisabled,
                          const std::string& crossDisabled, TextureResType type = TextureResType::Plist);

  CheckBox();
  ~CheckBox() override;
  bool init() override;
  std::string typeName() const override { return "CheckBox"; }
  // selected=true|false
  void describe(Describer& out) const override;

  void loadTextures(const std::string& background, const std::string& backgroundSelected,
                    const std::string& cross, const std::string& backgroundDisabled,
                    const std::string& crossDisabled, TextureResType type = TextureResType::Plist);
  void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::Plist);
  void loadTextureBackGroundSelected(const std::string& name, TextureResType type = TextureResType::Plist);
  void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::Plist);
  void loadTextureBackGroundDisabled(const std::string& name, TextureResType type = TextureResType::Plist);
  void loadTextureFrontCrossDisabled(const std::string& name, TextureResType type = TextureResType::Plist);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // The one listener; a new one replaces the old.
  void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

  void setContentSize(const Size& size) override;

  // The pictures, for tests: always present, empty when a state has no picture.
  Sprite* getBackGroundBox() const { return background_; }
  Sprite* getBackGroundSelectedBox() const { return backgroundSelected_; }
  Sprite* getFrontCross() const { return cross_; }
  Sprite* getBackGroundDisabledBox() const { return backgroundDisabled_; }
  Sprite* getFrontCrossDisabled() const { return crossDisabled_; }

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void onClickReleased() override;

 private:
  enum class Look { Normal, Pressed, Disabled };
  void load(Sprite*& slot, const std::string& name, TextureResType type, int z);
  void show(Look look);
  void centrePictures();

  // Children of this box (held by the child list); replaced by each load.
  Sprite* background_ = nullptr;
  Sprite* backgroundSelected_ = nullptr;
  Sprite* cross_ = nullptr;
  Sprite* backgroundDisabled_ = nullptr;
  Sprite* crossDisabled_ = nullptr;
  bool selected_ = false;
  Look look_ = Look::Normal;
  EventCallback eventCallback_;
};

}  // namespace engine::ui

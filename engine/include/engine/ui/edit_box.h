#pragma once
// A one-box text input over a 9-slice background. There is no on-screen keyboard: a tap on the
// box (a click) opens editing, and text arrives through simulateTyping (the test harness's
// `type`), which stands for the keyboard.
//
// What the box shows: the text in its font, size and colour, or, while the text is empty, the
// placeholder in the placeholder's font, size and colour; both fill the box, centred
// vertically and aligned horizontally as asked. With the password flag every code point of
// the text shows as a dot. A font name ending in ".ttf" is a font file, any other a system
// font ("" the platform default). The background follows the press state; a state without a
// background of its own shows the normal one.
//
// The text never holds more than the maximum length in code points when it comes from setText
// or typing: longer text is cut at a code-point boundary (an invalid byte counts as one code
// point). A maximum of 0 or less sets no limit. A new maximum does not cut the text already
// there. The input mode, input flag and return type are kept for the keyboard a device would
// show; typed text is not filtered by them.
//
// The delegate is not retained; while a notification runs, a delegate that is a Ref is held so
// it outlives the notifications of that sequence.
#include <string>

#include "engine/base/ref.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/text/label.h"
#include "engine/ui/widget.h"

namespace engine {
class NineSliceSprite;
}

namespace engine::ui {

enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
// Password hides the typed characters.
enum class InputFlag {
  Password = 0,
  Sensitive,
  InitialCapsWord,
  InitialCapsSentence,
  InitialCapsAllCharacters,
  LowercaseAllCharacters
};
enum class ReturnType { Default, Done, Send, Search, Go, Next };
// How editing ended: by the return key, or otherwise (closeKeyboard).
enum class EditBoxEndAction { Unknown, Return };

class EditBox;

// The notifications, in the order typing sends them: editing began, the text changed, editing
// ended, return was pressed. editBoxEditingDidEndWithAction is the end notification; unless
// overridden it calls editBoxEditingDidEnd, so a delegate overrides whichever form it likes.
class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
  virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {
    (void)editBox;
    (void)text;
  }
  virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
  virtual void editBoxEditingDidEndWithAction(EditBox* editBox, EditBoxEndAction action) {
    (void)action;
    editBoxEditingDidEnd(editBox);
  }
  virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget {
 public:
  // The backgrounds are sized to the box; a null normal background is an empty 9-slice sprite.
  static EditBox* create(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed = nullptr,
                         NineSliceSprite* disabled = nullptr);

  EditBox();
  ~EditBox() override;
  // Touch on; anchor (0.5, 0.5) as every widget.
  virtual bool initWithSizeAndBackground(const Size& size, NineSliceSprite* normal, NineSliceSprite* pressed,
                                         NineSliceSprite* disabled);
  std::string typeName() const override { return "EditBox"; }
  // text="…" (as shown: a password as dots) placeholder="…", and editing while editing.
  void describe(Describer& out) const override;

  // ---- text (no notification)
  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceholder(const std::string& text);
  const std::string& getPlaceholder() const { return placeholder_; }

  // ---- fonts and colours
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return fontName_; }
  void setFontSize(int size);
  int getFontSize() const { return fontSize_; }
  void setFontColor(const Color4B& color);
  const Color4B& getFontColor() const { return fontColor_; }
  void setPlaceholderFontName(const std::string& name);
  const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
  void setPlaceholderFontSize(int size);
  int getPlaceholderFontSize() const { return placeholderFontSize_; }
  void setPlaceholderFontColor(const Color4B& color);
  const Color4B& getPlaceholderFontColor() const { return placeholderFontColor_; }
  void setTextHorizontalAlignment(TextHAlign alignment);
  TextHAlign getTextHorizontalAlignment() const { return hAlign_; }

  // ---- keyboard settings
  void setMaxLength(int maxLength) { maxLength_ = maxLength; }
  int getMaxLength() const { return maxLength_; }
  void setInputMode(InputMode mode) { inputMode_ = mode; }
  InputMode getInputMode() const { return inputMode_; }
  // Changes what is shown when it turns the password flag on or off.
  void setInputFlag(InputFlag flag);
  InputFlag getInputFlag() const { return inputFlag_; }
  void setReturnType(ReturnType type) { returnType_ = type; }
  ReturnType getReturnType() const { return returnType_; }

  void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
  EditBoxDelegate* getDelegate() const { return delegate_; }

  // ---- editing
  // Starts editing (editBoxEditingDidBegin); nothing when already editing or disabled.
  void openKeyboard();
  // Ends editing without return (editBoxEditingDidEndWithAction with Unknown); nothing when not
  // editing.
  void closeKeyboard();
  bool isEditing() const { return editing_; }
  // The keyboard's work in one go: opens editing when it is not open, sets the text (cut to
  // the maximum length) and tells editBoxTextChanged once with the text as kept; with return,
  // editing ends (editBoxEditingDidEndWithAction with Return) and editBoxReturn follows.
  // Answers false, changing nothing, when the box cannot edit (disabled).
  bool simulateTyping(const std::string& text, bool pressReturn = true);

  void setContentSize(const Size& size) override;

  // What is shown, for tests.
  Label* getTextLabel() const { return textLabel_; }
  Label* getPlaceholderLabel() const { return placeholderLabel_; }
  NineSliceSprite* getBackground() const { return normal_; }

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void onClickReleased() override;

 private:
  enum class Look { Normal, Pressed, Disabled };
  void show(Look look);
  void refreshLabels();
  void placeChildren();
  void notifyEnd(EditBoxEndAction action);

  // Children of this box (held by the child list).
  NineSliceSprite* normal_ = nullptr;
  NineSliceSprite* pressed_ = nullptr;
  NineSliceSprite* disabled_ = nullptr;
  Label* textLabel_ = nullptr;
  Label* placeholderLabel_ = nullptr;
  Look look_ = Look::Normal;

  std::string text_;
  std::string placeholder_;
  std::string fontName_;
  int fontSize_ = 20;
  Color4B fontColor_ = Color4B::WHITE;
  std::string placeholderFontName_;
  int placeholderFontSize_ = 20;
  Color4B placeholderFontColor_ = Color4B(127, 127, 127, 255);
  TextHAlign hAlign_ = TextHAlign::Left;
  int maxLength_ = 0;
  InputMode inputMode_ = InputMode::Any;
  InputFlag inputFlag_ = InputFlag::InitialCapsSentence;
  ReturnType returnType_ = ReturnType::Default;
  EditBoxDelegate* delegate_ = nullptr;
  bool editing_ = false;
};

}  // namespace engine::ui

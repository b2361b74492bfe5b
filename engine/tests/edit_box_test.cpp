#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/text/label.h"
#include "engine/ui/edit_box.h"

using namespace engine;
using engine::test::Harness;
using engine::ui::EditBox;
using engine::ui::EditBoxDelegate;
using engine::ui::EditBoxEndAction;

namespace {

using Journal = std::vector<std::string>;

// A delegate node that journals every notification; optional hooks act inside them.
class Recorder : public Node, public EditBoxDelegate {
 public:
  static Recorder* create(Journal* journal) {
    auto* r = new Recorder();
    r->journal_ = journal;
    r->autorelease();
    return r;
  }
  void editBoxEditingDidBegin(EditBox* box) override { note("begin", box); }
  void editBoxTextChanged(EditBox* box, const std::string& text) override { note("changed " + text, box); }
  void editBoxEditingDidEndWithAction(EditBox* box, EditBoxEndAction action) override {
    note(action == EditBoxEndAction::Return ? "end return" : "end other", box);
    if (onEnd) onEnd();
  }
  void editBoxReturn(EditBox* box) override { note("return", box); }

  std::function<void()> onEnd;

 private:
  void note(const std::string& what, EditBox* box) {
    journal_->push_back(what + (box && box->isEditing() ? " (editing)" : ""));
  }
  Journal* journal_ = nullptr;
};

// A delegate written against the plain end notification.
struct PlainEnd : EditBoxDelegate {
  void editBoxEditingDidEnd(EditBox*) override { ++ends; }
  void editBoxReturn(EditBox*) override { ++returns; }
  int ends = 0;
  int returns = 0;
};

struct EditBoxTest : ::testing::Test {
  void SetUp() override {
    scene = Scene::create();
    box = EditBox::create({384, 52}, NineSliceSprite::create());
    ASSERT_NE(box, nullptr);
    box->setPosition(200, 300);
    scene->addChild(box);
    h.runScene(scene);
  }
  Harness h;
  Scene* scene = nullptr;
  EditBox* box = nullptr;
};

}  // namespace

TEST_F(EditBoxTest, TypingSendsBeginChangedEndAndReturnInOrder) {
  Journal j;
  Recorder* r = Recorder::create(&j);
  scene->addChild(r);
  box->setDelegate(r);

  // A tap opens editing; typing then goes on in the open box.
  h.tapNode(box);
  EXPECT_TRUE(box->isEditing());
  EXPECT_TRUE(h.type(box, "hello"));
  EXPECT_EQ(j, (Journal{"begin (editing)", "changed hello (editing)", "end return", "return"}));
  EXPECT_EQ(box->getText(), "hello");
  EXPECT_FALSE(box->isEditing());

  // Typing opens editing by itself; the typed text replaces what was there, reported once.
  j.clear();
  EXPECT_TRUE(h.type(box, "a@b.c", false));
  EXPECT_EQ(j, (Journal{"begin (editing)", "changed a@b.c (editing)"}));
  EXPECT_TRUE(box->isEditing());
  box->closeKeyboard();
  EXPECT_EQ(j.back(), "end other");
  box->closeKeyboard();  // not editing: nothing more
  EXPECT_EQ(j.size(), 3u);

  // setText reports nothing.
  j.clear();
  box->setText("quiet");
  EXPECT_TRUE(j.empty());

  // The plain end form hears the end too.
  PlainEnd plain;
  box->setDelegate(&plain);
  h.type(box, "x");
  EXPECT_EQ(plain.ends, 1);
  EXPECT_EQ(plain.returns, 1);
}

TEST_F(EditBoxTest, MaxLengthCutsAtACodePointBoundary) {
  struct Case {
    int max;
    std::string typed;
    std::string kept;
  };
  const Case cases[] = {
      {3, "abcdef", "abc"},
      {3, "h\xc3\xa9llo", "h\xc3\xa9l"},                                  // é is two bytes
      {3, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xa7", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},  // CJK, 3 bytes each
      {2, "a\xf0\x9f\x98\x80" "b", "a\xf0\x9f\x98\x80"},                  // an emoji is four bytes
      {3, "\xff\xfe" "ab", "\xff\xfe" "a"},                                // a stray byte is one
      {3, "ab\xe6\x97", "ab\xe6"},                                         // a cut-off sequence too
      {5, "abc", "abc"},
      {0, "no limit at all", "no limit at all"},
      {-1, "none either", "none either"},
  };
  Journal j;
  Recorder* r = Recorder::create(&j);
  box->setDelegate(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    box->setMaxLength(c.max);
    box->setText(c.typed);
    EXPECT_EQ(box->getText(), c.kept);
    box->setText("");
    j.clear();
    h.type(box, c.typed);
    EXPECT_EQ(box->getText(), c.kept);
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[1], "changed " + c.kept + " (editing)") << "the delegate hears the text as kept";
  }
  // A new maximum leaves the text already there.
  box->setMaxLength(0);
  box->setText("abcdef");
  box->setMaxLength(2);
  EXPECT_EQ(box->getText(), "abcdef");
}

TEST_F(EditBoxTest, PlaceholderShowsWhileTheTextIsEmpty) {
  box->setPlaceholder("your e-mail");
  box->setPlaceholderFontColor(Color4B(127, 127, 127, 255));
  box->setPlaceholderFontSize(24);
  box->setFontName("fonts/Roboto-Bold.ttf");
  box->setFontSize(28);
  box->setFontColor(Color4B(51, 51, 51, 255));
  box->setTextHorizontalAlignment(TextHAlign::Right);

  Label* text = box->getTextLabel();
  Label* hint = box->getPlaceholderLabel();
  EXPECT_TRUE(h.isShown(hint));
  EXPECT_FALSE(h.isShown(text));
  EXPECT_EQ(hint->getString(), "your e-mail");
  EXPECT_EQ(hint->getTextColor(), Color4B(127, 127, 127, 255));
  EXPECT_EQ(hint->fontDescription(), "sys:@24");

  h.type(box, "me@example.test");
  EXPECT_TRUE(h.isShown(text));
  EXPECT_FALSE(h.isShown(hint));
  EXPECT_EQ(text->getString(), "me@example.test");
  EXPECT_EQ(text->fontDescription(), "ttf:fonts/Roboto-Bold.ttf@28");
  EXPECT_EQ(text->getTextColor(), Color4B(51, 51, 51, 255));
  EXPECT_EQ(text->getHorizontalAlignment(), TextHAlign::Right);
  EXPECT_EQ(text->getVerticalAlignment(), TextVAlign::Center);
  // The text fills the box, whose middle it shares.
  EXPECT_EQ(text->getContentSize(), Size(384, 52));
  EXPECT_EQ(text->getPosition(), Vec2(192, 26));

  box->setText("");
  EXPECT_TRUE(h.isShown(hint));
  EXPECT_FALSE(h.isShown(text));

  // A password shows one dot per code point and keeps the text itself.
  box->setInputFlag(ui::InputFlag::Password);
  EXPECT_EQ(static_cast<int>(ui::InputFlag::Password), 0);
  box->setText("p\xc3\xa4ss");
  EXPECT_EQ(box->getText(), "p\xc3\xa4ss");
  EXPECT_EQ(text->getString(), "\u25CF\u25CF\u25CF\u25CF");
  EXPECT_EQ(h.dump(box).find("p\xc3\xa4ss"), std::string::npos) << "dumps show no password";
  box->setInputFlag(ui::InputFlag::Sensitive);
  EXPECT_EQ(text->getString(), "p\xc3\xa4ss");
}

TEST_F(EditBoxTest, BackgroundFollowsThePressStateAndADisabledBoxDoesNotEdit) {
  NineSliceSprite* normal = NineSliceSprite::create();
  NineSliceSprite* pressed = NineSliceSprite::create();
  EditBox* b = EditBox::create({100, 40}, normal, pressed);
  b->setPosition(500, 500);
  scene->addChild(b);
  EXPECT_EQ(b->getBackground(), normal);
  EXPECT_EQ(normal->getContentSize(), Size(100, 40));
  EXPECT_EQ(pressed->getContentSize(), Size(100, 40));
  EXPECT_TRUE(normal->isVisible());
  EXPECT_FALSE(pressed->isVisible());
  h.touchDown({500, 500});
  EXPECT_FALSE(normal->isVisible());
  EXPECT_TRUE(pressed->isVisible());
  h.touchUp({500, 500});
  EXPECT_TRUE(normal->isVisible());
  EXPECT_TRUE(b->isEditing());
  b->closeKeyboard();

  // Disabled: without a disabled background the normal one shows; taps and typing do nothing.
  Journal j;
  Recorder* r = Recorder::create(&j);
  b->setDelegate(r);
  b->setEnabled(false);
  EXPECT_TRUE(normal->isVisible());
  h.tapNode(b);
  EXPECT_FALSE(b->isEditing());
  logcap::clear();
  EXPECT_FALSE(h.type(b, "nope"));
  EXPECT_EQ(b->getText(), "");
  EXPECT_TRUE(j.empty());
  EXPECT_TRUE(logcap::contains("[EditBox] the box is not editing"));
}

TEST_F(EditBoxTest, ADelegateThatEndsItsScreenOnReturnStaysSafe) {
  // A form (the delegate) owns the box and takes both off the scene when editing ends; the
  // return notification still reaches a live delegate and a live box.
  Journal j;
  Recorder* form = Recorder::create(&j);
  EditBox* inner = EditBox::create({100, 40}, nullptr);
  ASSERT_NE(inner, nullptr);
  form->addChild(inner);
  scene->addChild(form);
  inner->setDelegate(form);
  form->onEnd = [form] { form->removeFromParent(); };
  h.step();  // the pool lets go: the scene holds the only reference to the form
  EXPECT_TRUE(h.type(inner, "bye"));
  EXPECT_EQ(j, (Journal{"begin (editing)", "changed bye (editing)", "end return", "return"}));
}

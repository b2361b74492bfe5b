/*
 * Drives the picture loader and the two sprites built on it against a loopback HTTP server, and
 * checks answers, cache files, request counts, log text and node state. The base fixture registers
 * the server's replies and a probe that reports whether an answer is outstanding, while its load()
 * helper records the loader's answers by id. Most tests start a load, run frames until the answer
 * or the sprite state arrives, then compare the results with the MD5-named cache file. Sprite
 * tests widen the probe to cover their own loading state. That state reaches through a node
 * pointer, so the probe has to be replaced before the node goes away.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/services/tests/cache_support.h"
#include "engine/actions/action.h"
#include "engine/render/clipping_node.h"
#include "engine/render/draw_node.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "framework/services/cache/file_cache.h"
#include "framework/ui/picture/round_url_sprite.h"
#include "framework/services/cache/url_image_loader.h"
#include "framework/ui/picture/url_sprite.h"
#include "framework/services/config/deployment.h"
#include "framework/services/util/digest.h"
#include "framework/services/tests/harness_support.h"
#include "framework/services/tests/test_support.h"

using engine::test::Reply;
using engine::test::Request;
using zorva::FileCache;
using zorva::RoundUrlSprite;
using zorva::UrlImageLoader;
using zorva::UrlSprite;
namespace fs = std::filesystem;
namespace fixtures = engine::test::fixtures;

namespace {

// One recorded loader answer. The id tells which call it belongs to, so comparing whole vectors
// checks the order of answers as well as their content.
struct Answer {
  int id;
  bool ok;
  std::string path;
  bool operator==(const Answer&) const = default;
};

// Lets a failed comparison print the fields. It sits in the same namespace as Answer so that
// argument-dependent lookup finds it from inside the test library.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << "{" << a.id << ", " << a.ok << ", \"" << a.path << "\"}";
}

class UrlImageTest : public svc_test::HarnessTest {
 protected:
  // The base set-up runs first because the lines after it already use the harness. Loopback http
  // must be allowed before a test loads anything, since the server's addresses are plain http and
  // would otherwise be refused without a request.
  void SetUp() override {
    HarnessTest::SetUp();
    zorva::deployment().allowLoopbackHttp = true;
    picture = fixtures::png(8, 6);
    h().http().onFile("/pic.png", picture);
    // Status 200 with a body that is no picture: this separates the check of the content from the
    // check of the status, which /missing.png covers.
    h().http().on("GET", "/text.png", [](const Request&) { return Reply(200, "<html>not a picture</html>"); });
    h().http().on("GET", "/missing.png", [](const Request&) { return Reply(404, "gone"); });
    // Frames wait a little for the loopback server while an answer is outstanding.
    h().addBackgroundProbe("pictures", [this] { return busy(); });
  }

  std::string url(const std::string& path) { return h().http().baseUrl() + path; }
  // Works out where the loader is expected to store a URL: the hex MD5 of the full address, query
  // included, resolved by the image cache. Two addresses differing just in their query therefore
  // get different files.
  static std::string cachePath(const std::string& url) {
    return FileCache::getImages()->getFullName(zorva::computeMD5Hex(url));
  }

  // Asks the loader; the answer is recorded under the id.
  void load(const std::string& address, int id) {
    // Counted up before the call, because a cached, built-in or refused address is answered inside
    // loadUrl. The callback holds a plain pointer to the fixture, so a test should wait for its
    // answers before it ends.
    ++waiting;
    UrlImageLoader::getInstance()->loadUrl(address, [this, id](bool ok, const std::string& path) {
      --waiting;
      answers.push_back({id, ok, path});
    });
  }

  engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    h().runScene(scene);
    return scene;
  }

  // An 8 x 6 picture; the texture rectangle and the scales expected further down are derived from
  // these two numbers.
  engine::Data picture;
  int waiting = 0;
  std::vector<Answer> answers;
  // The probe calls this member anew each time it is asked, so a test can assign another condition
  // after set-up and have it take effect.
  std::function<bool()> busy = [this] { return waiting > 0; };
};

TEST_F(UrlImageTest, OneDownloadAnswersEveryCallerInCallOrder) {
  const std::string address = url("/pic.png");
  // The delay keeps the first download open while the second call arrives, so both callers have to
  // share it. Without sharing, the request count below would be 2.
  h().http().setDelay("/pic.png", 200);
  load(address, 1);
  load(address, 2);
  EXPECT_TRUE(answers.empty()) << "answered before the download";
  ASSERT_TRUE(h().runUntil([&] { return answers.size() == 2; }));

  const std::string path = cachePath(address);
  EXPECT_EQ(answers, (std::vector<Answer>{{1, true, path}, {2, true, path}}));
  EXPECT_EQ(h().http().requestCount(), 1u);
  EXPECT_EQ(svc_test::readFile(path), picture.text());
  // No temporary file may remain beside the finished one.
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  // Now cached: answered inside the call, without another request.
  load(address, 3);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2], (Answer{3, true, path}));
  EXPECT_EQ(h().http().requestCount(), 1u);
}

TEST_F(UrlImageTest, CachedAndBuiltInPicturesAreAnsweredWithoutTheNetwork) {
  // The cache file is named by the hex MD5 of the whole URL.
  EXPECT_EQ(zorva::computeMD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  const std::string cached = "https://pictures.example/a.png?size=2";
  // Puts the file in place by hand, so a hit proves that the loader looks under the digest of the
  // whole address, "?size=2" included.
  svc_test::writeFile(cachePath(cached), picture.text());

  UrlImageLoader* loader = UrlImageLoader::getInstance();
  // The callback maps a whole URL to a path, and an empty string means it has no match. No file is
  // set up for "shipped/x.png", yet that path is the expected answer.
  loader->setBuiltinCacheCallback(
      [](const std::string& u) { return u == "https://cdn.example/x.png" ? "shipped/x.png" : ""; });
  loader->setBuiltinCache("https://cdn.example/img/", "builtin/");
  fixtures::virtualFile("builtin/y.png", picture);
  // Exists on purpose outside the built-in folder. The lookups with ".." below would reach it, so
  // their empty result can't be put down to a missing file.
  fixtures::virtualFile("secret.png", picture);

  struct Case {
    std::string url;
    Answer answer;
  };
  const std::vector<Case> cases = {
      {"", {1, false, ""}},
      {cached, {2, true, cachePath(cached)}},
      {"https://cdn.example/x.png", {3, true, "shipped/x.png"}},
      {"https://cdn.example/img/y.png", {4, true, "builtin/y.png"}},
  };
  for (const Case& c : cases) {
    answers.clear();
    load(c.url, c.answer.id);
    // No frame runs between the call and this check, so the answer must have come inside load(),
    // also for the empty URL.
    ASSERT_EQ(answers.size(), 1u) << c.url;
    EXPECT_EQ(answers[0], c.answer) << c.url;
  }
  // Under the prefix, only files that exist inside the built-in folder are taken.
  EXPECT_EQ(loader->getBuiltinFile("https://cdn.example/img/none.png"), "");
  EXPECT_EQ(loader->getBuiltinFile("https://cdn.example/img/../secret.png"), "");
  EXPECT_EQ(loader->getBuiltinFile("https://cdn.example/img/a/../../secret.png"), "");
  EXPECT_EQ(h().http().requestCount(), 0u);
}

TEST_F(UrlImageTest, AddressesOtherThanHttpsAreRefusedWithoutARequest) {
  // Each address carries the same marker in its query, which lets the log check at the end notice
  // a query that was written out.
  const std::vector<std::string> refused = {
      "http://pictures.invalid/a.png?k=s3cret",  // plain http to a host that is not loopback
      "ftp://127.0.0.1:" + std::to_string(h().http().port()) + "/pic.png?k=s3cret",
      "not an address ?k=s3cret",
  };
  for (const std::string& address : refused) {
    answers.clear();
    load(address, 1);
    ASSERT_EQ(answers.size(), 1u) << address;
    EXPECT_EQ(answers[0], (Answer{1, false, ""})) << address;
  }
  // Loopback http needs the deployment's permission.
  zorva::deployment().allowLoopbackHttp = false;
  answers.clear();
  load(url("/pic.png"), 2);
  EXPECT_EQ(answers, (std::vector<Answer>{{2, false, ""}}));

  // Runs a few frames before counting, so that a request put off to a later frame would still show
  // up.
  h().step(5);
  EXPECT_EQ(h().http().requestCount(), 0u);
  // One line for each of the three refused addresses and one for the loopback address after
  // permission was withdrawn: 3 + 1 = 4.
  EXPECT_EQ(engine::logcap::count("pictures are fetched over https only"), refused.size() + 1);
  EXPECT_FALSE(engine::logcap::contains("s3cret"));
}

TEST_F(UrlImageTest, TheDeploymentKeepsPlainHttpOffUnlessItSaysOtherwise) {
  // Starts from true so that the false expected after loading is known to come from loadDeployment
  // and not from the value already there.
  zorva::deployment().allowLoopbackHttp = true;
  ASSERT_TRUE(zorva::loadDeployment());
  EXPECT_FALSE(zorva::deployment().allowLoopbackHttp);

  h().files().addVirtualFile("config/on.json", engine::Data::fromString(R"({"allow_loopback_http": true})"));
  ASSERT_TRUE(zorva::loadDeployment("config/on.json"));
  EXPECT_TRUE(zorva::deployment().allowLoopbackHttp);
  // A quoted "false" is a string, not a JSON boolean. The load still succeeds, the flag remains
  // true as it was after on.json, and the odd value is logged.
  h().files().addVirtualFile("config/odd.json", engine::Data::fromString(R"({"allow_loopback_http": "false"})"));
  ASSERT_TRUE(zorva::loadDeployment("config/odd.json"));
  EXPECT_TRUE(zorva::deployment().allowLoopbackHttp);
  EXPECT_TRUE(engine::logcap::contains("config/odd.json: allow_loopback_http is not a flag"));
}

TEST_F(UrlImageTest, AFailedOrNonPictureDownloadLeavesNoFile) {
  for (const std::string path : {"/text.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    engine::logcap::clear();
    answers.clear();
    // The query changes the cache name but not the server path that replies. The same address has
    // to be used for the cache checks below.
    const std::string address = url(path + "?token=s3cret");
    load(address, 1);
    ASSERT_TRUE(h().runUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, (std::vector<Answer>{{1, false, ""}}));
    EXPECT_FALSE(fs::exists(cachePath(address)));
    EXPECT_FALSE(fs::exists(cachePath(address) + ".tmp"));
    EXPECT_FALSE(engine::logcap::contains("s3cret"));
  }
  // One request per path: neither failure is retried.
  EXPECT_EQ(h().http().requestCount(), 2u);
}

TEST_F(UrlImageTest, ANonPictureIsLoggedOnceWithoutItsQuery) {
  load(url("/text.png?token=s3cret"), 1);
  ASSERT_TRUE(h().runUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(engine::logcap::count("[UrlImage] " + url("/text.png") + " did not give a picture"), 1u);
  EXPECT_FALSE(engine::logcap::contains("s3cret"));
}

TEST_F(UrlImageTest, ADownloadKeepsThePictureCacheWithinItsQuota) {
  const std::string old = FileCache::getImages()->getFullName("old");
  // A single file one byte above the quota, so the cache is over its limit whatever the size of
  // the new picture. It is written first, making the download the newer of the two.
  cache_test::sizedFile(old, FileCache::kImagesQuota + 1);
  cache_test::nextSecond();
  load(url("/pic.png"), 1);
  ASSERT_TRUE(h().runUntil([&] { return !answers.empty(); }));
  EXPECT_TRUE(answers[0].ok);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(cachePath(url("/pic.png"))));
}

// ---- UrlSprite

class UrlSpriteTest : public UrlImageTest {
 protected:
  // Builds on the base set-up, then puts the sprite into a running scene. The sprite is 100 x 50
  // and starts with an empty URL; the expected positions and scales follow from that size.
  void SetUp() override {
    UrlImageTest::SetUp();
    scene = runScene();
    fixtures::virtualFile("ui/spinner.png", fixtures::png(4, 4));
    fixtures::virtualFile("ui/failed.png", fixtures::png(5, 5));
    fixtures::virtualFile("ui/frame.png", fixtures::png(9, 9));
    sprite = UrlSprite::create({100, 50}, "");
    sprite->setLoadingImage("ui/spinner.png");
    sprite->setFailedImage("ui/failed.png");
    sprite->setScale9PlaceHolder("ui/frame.png", engine::Rect(3, 3, 3, 3));
    scene->addChild(sprite);
    busy = [this] {
      // A sprite without a URL doesn't count as busy, whatever its load state. The condition
      // dereferences the sprite, so it must be replaced before the sprite is released.
      return waiting > 0 || (sprite->getLoadState() == UrlSprite::kStateLoading && !sprite->getUrl().empty());
    };
  }

  engine::Scene* scene = nullptr;
  UrlSprite* sprite = nullptr;
};

TEST_F(UrlSpriteTest, ShowsLoadingThenThePictureFittedIntoItsSize) {
  const std::string address = url("/pic.png");
  h().http().setDelay("/pic.png", 100);
  sprite->setUrl(address);
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateLoading);
  ASSERT_NE(sprite->getLoadingNode(), nullptr);
  EXPECT_TRUE(sprite->getLoadingNode()->isVisible());
  // The running action is the loading animation; it has to stop, not merely be hidden, once the
  // picture is shown.
  EXPECT_EQ(sprite->getLoadingNode()->runningActionCount(), 1u);
  ASSERT_NE(sprite->getPlaceholderNode(), nullptr);
  EXPECT_TRUE(sprite->getPlaceholderNode()->isVisible());
  EXPECT_EQ(sprite->getPlaceholderNode()->getContentSize(), (engine::Size{100, 50}));
  // The placeholder fills the sprite and is centred in it: half of 100 x 50 is (50, 25).
  EXPECT_EQ(sprite->getPlaceholderNode()->getPosition(), (engine::Vec2{50, 25}));

  ASSERT_TRUE(h().runUntil([&] { return sprite->getLoadState() != UrlSprite::kStateLoading; }));
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateLoaded);
  EXPECT_EQ(sprite->getLoadedPath(), cachePath(address));
  ASSERT_NE(sprite->getTexture(), nullptr);
  EXPECT_EQ(sprite->getTexture()->getPath(), cachePath(address));
  EXPECT_EQ(sprite->getTextureRect(), (engine::Rect{0, 0, 8, 6}));
  EXPECT_FLOAT_EQ(sprite->getScale(), 50.f / 6);  // the smaller of 100/8 and 50/6
  EXPECT_FALSE(sprite->getLoadingNode()->isVisible());
  EXPECT_EQ(sprite->getLoadingNode()->runningActionCount(), 0u);
  EXPECT_FALSE(sprite->getPlaceholderNode()->isVisible());
  // The failed node doesn't exist after a successful load, so callers must expect null here.
  EXPECT_EQ(sprite->getFailedNode(), nullptr);

  // The URL shown already: no reload, no loading look.
  sprite->setUrl(address);
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateLoaded);
  EXPECT_FALSE(sprite->getLoadingNode()->isVisible());
  h().step(3);
  EXPECT_EQ(h().http().requestCount(), 1u);

  // Gone with the sprite, the texture leaves the texture cache too.
  engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
  ASSERT_NE(textures->findTexture(cachePath(address)), nullptr);
  sprite->removeFromParent();
  // The pointer may dangle once the parent lets go. It is cleared, and the probe that reads it
  // replaced, before the next frame can ask the probe.
  sprite = nullptr;
  busy = [] { return false; };
  h().step();
  EXPECT_EQ(textures->findTexture(cachePath(address)), nullptr);
}

TEST_F(UrlSpriteTest, AFailureShowsTheFailedImageHalfASecondLater) {
  sprite->setUrl(url("/missing.png"));
  ASSERT_TRUE(h().runUntil([&] { return sprite->getLoadState() != UrlSprite::kStateLoading; }));
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateFailed);
  // A failure empties the URL, although the state is Failed and the loading look stays up for now.
  EXPECT_EQ(sprite->getUrl(), "");
  EXPECT_TRUE(sprite->getPlaceholderNode()->isVisible());
  ASSERT_NE(sprite->getFailedNode(), nullptr);
  EXPECT_FALSE(sprite->getFailedNode()->isVisible());
  EXPECT_TRUE(sprite->getLoadingNode()->isVisible());

  // Steps to either side of the half second: 0.4 is still too early, and 0.4 + 0.2 = 0.6 is past
  // it.
  h().advance(0.4f);
  EXPECT_FALSE(sprite->getFailedNode()->isVisible());
  h().advance(0.2f);
  EXPECT_TRUE(sprite->getFailedNode()->isVisible());
  EXPECT_FALSE(sprite->getLoadingNode()->isVisible());
  EXPECT_EQ(sprite->getLoadingNode()->runningActionCount(), 0u);
}

TEST_F(UrlSpriteTest, AnswersForAnAddressNoLongerShownChangeNothing) {
  // A slow failure for the first address arrives after the second one was shown.
  h().http().setDelay("/missing.png", 300);
  const std::string first = url("/missing.png");
  sprite->setUrl(first);
  // Callers of one address are answered in call order, so this recorded answer marks the moment
  // when the sprite's own outdated answer has already been delivered.
  load(first, 1);  // answered right after the sprite
  sprite->setUrl(url("/pic.png"));
  ASSERT_TRUE(h().runUntil(
      [&] { return !answers.empty() && sprite->getLoadState() != UrlSprite::kStateLoading; }));
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateLoaded);
  EXPECT_EQ(sprite->getUrl(), url("/pic.png"));
  // Runs well past the half-second wait, so a failed image scheduled by the outdated answer would
  // have appeared by now.
  h().advance(1);
  EXPECT_FALSE(sprite->getFailedNode() && sprite->getFailedNode()->isVisible());

  // A local file shows at once and wins over a download still under way.
  h().http().setDelay("/pic.png", 200);
  fixtures::virtualFile("ui/local.png", fixtures::png(20, 10));
  // The plain address is cached by this point and would be answered at once. The extra query gives
  // it another cache name, which forces a new, delayed download.
  const std::string slow = url("/pic.png?v=2");
  sprite->setUrl(slow);
  load(slow, 2);
  sprite->setUrl("ui/local.png");
  EXPECT_EQ(sprite->getLoadState(), UrlSprite::kStateLoaded);
  EXPECT_EQ(sprite->getUrl(), "");
  EXPECT_EQ(sprite->getResourceName(), "ui/local.png");
  // 100/20 and 50/10 both give 5.
  EXPECT_FLOAT_EQ(sprite->getScale(), 5);
  // One answer is left from the first half of the test, so a size of 2 means that the slow
  // download has finished too.
  ASSERT_TRUE(h().runUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(sprite->getResourceName(), "ui/local.png");
  EXPECT_EQ(sprite->getLoadedPath(), "ui/local.png");
}

// ---- RoundUrlSprite

TEST_F(UrlImageTest, RoundUrlSpriteReplacesItsPlaceholderWithThePicture) {
  engine::Scene* scene = runScene();
  fixtures::virtualFile("ui/avatar.png", fixtures::png(10, 10));
  fixtures::virtualFile("ui/ring.png", fixtures::png(20, 20));
  RoundUrlSprite* round = RoundUrlSprite::create({60, 60}, "");
  scene->addChild(round);

  round->setPlaceHolder("ui/avatar.png");
  auto* placeholder = dynamic_cast<engine::ClippingNode*>(round->getPlaceholderNode());
  ASSERT_NE(placeholder, nullptr);
  // Holds a reference, because the sprite drops its placeholder when the picture arrives and the
  // node is still examined after that.
  const engine::RefPtr<engine::Node> keepPlaceholder(placeholder);
  // The clipped area reaches 2 beyond the 60 x 60 sprite on each side, giving 64 x 64. Hence the
  // offset of -2, and the centre and radius of 32 below.
  EXPECT_EQ(placeholder->getPosition(), (engine::Vec2{-2, -2}));
  auto* circle = dynamic_cast<engine::DrawNode*>(placeholder->getStencil());
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(circle->primitives().size(), 1u);
  const engine::DrawPrimitive& disc = circle->primitives()[0];
  EXPECT_EQ(disc.kind, engine::DrawPrimitive::Kind::SolidCircle);
  EXPECT_EQ(disc.points, (std::vector<engine::Vec2>{{32, 32}}));
  EXPECT_FLOAT_EQ(disc.radius, 32);
  EXPECT_EQ(disc.segments, 64u);
  EXPECT_FLOAT_EQ(circle->getLineWidth(), 2);
  ASSERT_EQ(placeholder->getChildrenCount(), 1);
  engine::Node* face = placeholder->getChildren()[0];
  // 64/10, so the 10 x 10 picture covers the widened area.
  EXPECT_FLOAT_EQ(face->getScale(), 6.4f);
  EXPECT_EQ(face->getPosition(), (engine::Vec2{32, 32}));

  // The border waits for a width, then follows it.
  round->setBorderRes("ui/ring.png");
  EXPECT_EQ(round->getBorderNode(), nullptr);
  round->setBorderWidth(5);
  engine::Sprite* border = round->getBorderNode();
  ASSERT_NE(border, nullptr);
  EXPECT_FLOAT_EQ(border->getScale(), 3.5f);  // (60 + 2 x 5) / 20
  EXPECT_EQ(border->getPosition(), (engine::Vec2{30, 30}));
  EXPECT_EQ(border->getLocalZOrder(), 1);

  const std::string address = url("/pic.png");
  // Replaces the probe, as this download is started by the sprite and never counted in waiting.
  busy = [round] { return !round->getPictureNode(); };
  round->displayUrl(address);
  ASSERT_TRUE(h().runUntil([&] { return round->getPictureNode() != nullptr; }));
  EXPECT_EQ(round->getPlaceholderNode(), nullptr);
  EXPECT_EQ(placeholder->getParent(), nullptr) << "the placeholder is still shown";
  ASSERT_EQ(round->getPictureNode()->getChildrenCount(), 1);
  auto* shown = dynamic_cast<engine::Sprite*>(round->getPictureNode()->getChildren()[0]);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getTexture()->getPath(), cachePath(address));
  EXPECT_FLOAT_EQ(shown->getScale(), 8);  // the smaller of 64/8 and 64/6
  EXPECT_EQ(round->getChildrenCount(), 2);  // the picture and the border

  // Once the picture is shown, a new placeholder is ignored.
  round->setPlaceHolder("ui/avatar.png");
  EXPECT_EQ(round->getPlaceholderNode(), nullptr);
  round->setBorderWidth(10);
  // A new width rescales the existing border node instead of creating another: (60 + 2 x 10) / 20
  // = 4.
  EXPECT_EQ(round->getBorderNode(), border);
  EXPECT_FLOAT_EQ(border->getScale(), 4);

  round->setCascadeOpacityEnabled(true);
  // The setting has to reach the picture and the border, which are both children by now.
  for (engine::Node* child : round->getChildren()) EXPECT_TRUE(child->isCascadeOpacityEnabled());

  engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
  ASSERT_NE(textures->findTexture(cachePath(address)), nullptr);
  // Removes the texture from the shared cache while the sprite is still in the scene, unlike the
  // plain sprite's test, where removal of the node does it.
  round->clearTextureCache();
  EXPECT_EQ(textures->findTexture(cachePath(address)), nullptr);
}

}  // namespace

#pragma once
// The settings side's dialog tests on the dialogs' fixture: the string tables loaded, recorded
// analytics, the deployment's two document addresses, and a Java side that answers the version
// and the network status and records the links it is asked to open.
#include <string>
#include <vector>

#include "dialog_support.h"
#include "framework/services/config/deployment.h"
#include "framework/services/tests/test_support.h"
#include "platform/mellix/mellix.h"

namespace settings_test {

using engine::java::JValue;

inline constexpr const char* kPrivacy = "https://example.com/privacy";
inline constexpr const char* kTerms = "https://example.com/terms";

class SettingsTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    zorva::loadStrings();
    zorva::deployment().privacyUrl = kPrivacy;
    zorva::deployment().termsUrl = kTerms;
    answerText("getVersion", "1.2.3");
    java.registry().define(mellix::kJavaClass, "getNetworkStatus", "()Ljava/lang/String;",
                           [this](const auto&) { return JValue{network}; });
    java.registry().define(mellix::kJavaClass, "openLink", "(Ljava/lang/String;)V", [this](const auto& args) {
      links.push_back(std::get<std::string>(args[0]));
      return JValue{};
    });
  }
  void TearDown() override {
    java.registry().clear();
    DialogTest::TearDown();
  }

  void answerText(const std::string& method, const std::string& answer) {
    java.registry().define(mellix::kJavaClass, method, "()Ljava/lang/String;",
                           [answer](const auto&) { return JValue{answer}; });
  }
  // How many times the Java side was asked for the method, defined or not.
  int javaCalls(const std::string& method) const {
    int n = 0;
    for (const auto& c : java.registry().calls())
      if (c.method == method) ++n;
    return n;
  }
  // The store page is opened as a "market://" link.
  int storeOpens() const {
    int n = 0;
    for (const std::string& link : links)
      if (link.rfind("market://", 0) == 0) ++n;
    return n;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events.events) names.push_back(e.name);
    return names;
  }
  bool sent(const std::string& name) const { return !events.named(name).empty(); }
  // Lets a pop-in or a shrink-out finish.
  void settleAnimations() { h.advance(0.5f); }
  // A node's child found by layout id, anywhere below root.
  template <class T = engine::Node>
  T* byId(engine::Node* root, const std::string& id) {
    return dynamic_cast<T*>(h.find(id, root));
  }
  // Taps a button by layout id below root; fails the test when there is none.
  void tapId(engine::Node* root, const std::string& id) {
    engine::Node* node = h.find(id, root);
    ASSERT_NE(node, nullptr) << id;
    h.tapNode(node);
    h.step();
  }

  std::string network = "wifi";
  svc_test::EventRecorder events;
  std::vector<std::string> links;
};

}  // namespace settings_test

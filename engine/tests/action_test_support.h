#pragma once
// Nodes and actions that record what happens to them, for the action tests.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/action_targets.h"
#include "engine/scene/node.h"

namespace action_test {

using Journal = std::vector<std::string>;

inline std::string num(float t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(static_cast<double>(t) * 1000) / 1000);
  return buf;
}

// A node with a percentage and mirror flags, which reports its destruction.
class TestNode : public engine::Node, public engine::PercentageTarget, public engine::FlipTarget {
 public:
  static TestNode* create(bool* alive = nullptr) {
    auto* n = new TestNode();
    n->alive_ = alive;
    if (alive) *alive = true;
    n->autorelease();
    return n;
  }
  ~TestNode() override {
    if (alive_) *alive_ = false;
  }
  void setPercentage(float p) override { percentage = p; }
  float getPercentage() const override { return percentage; }
  void setFlippedX(bool f) override { flippedX = f; }
  void setFlippedY(bool f) override { flippedY = f; }

  float percentage = 0;
  bool flippedX = false;
  bool flippedY = false;

 private:
  bool* alive_ = nullptr;
};

// An interval action of the game's kind (a subclass), journaling its start, updates and stop.
class Probe : public engine::ActionInterval {
 public:
  static Probe* create(const std::string& name, float duration, Journal* journal) {
    auto* p = new Probe();
    p->initWithDuration(duration);
    p->name_ = name;
    p->journal_ = journal;
    p->autorelease();
    return p;
  }
  Probe* clone() const override { return create(name_, duration_, journal_); }
  Probe* reverse() const override { return create(name_ + "'", duration_, journal_); }
  void startWithTarget(engine::Node* target) override {
    ActionInterval::startWithTarget(target);
    journal_->push_back(name_ + " start");
  }
  void update(float t) override { journal_->push_back(name_ + " " + num(t)); }
  void stop() override {
    journal_->push_back(name_ + " stop");
    ActionInterval::stop();
  }

 private:
  std::string name_;
  Journal* journal_ = nullptr;
};

// An instant action of the game's kind: the base update, then its own work.
class Mark : public engine::ActionInstant {
 public:
  static Mark* create(const std::string& name, Journal* journal) {
    auto* m = new Mark();
    m->name_ = name;
    m->journal_ = journal;
    m->autorelease();
    return m;
  }
  Mark* clone() const override { return create(name_, journal_); }
  Mark* reverse() const override { return clone(); }
  void update(float t) override {
    ActionInstant::update(t);
    journal_->push_back(name_);
  }

 private:
  std::string name_;
  Journal* journal_ = nullptr;
};

}  // namespace action_test

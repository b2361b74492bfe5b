#include <gtest/gtest.h>

#include <thread>

#include "engine/base/clock.h"
#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/base/random.h"
#include "engine/base/ref.h"

using namespace engine;

namespace {
struct Probe : Ref {
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }
  int* deaths_;
};
}  // namespace

TEST(Ref, AutoreleasedObjectLivesUntilTheDrain) {
  int deaths = 0;
  auto* p = new Probe(&deaths);
  p->autorelease();
  EXPECT_EQ(deaths, 0);
  {
    RefPtr<Probe> held(p);
    AutoreleasePool::current().drain();
    EXPECT_EQ(deaths, 0) << "a retained object survives the drain";
    EXPECT_EQ(p->refCount(), 1u);
  }
  EXPECT_EQ(deaths, 1) << "the last release deletes at once";
}

TEST(Ref, RefVectorRetainsAndReleasesMembers) {
  int deaths = 0;
  auto* a = new Probe(&deaths);
  auto* b = new Probe(&deaths);
  {
    RefVector<Probe> v;
    v.pushBack(a);
    v.pushBack(b);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 0);
    RefVector<Probe> copy = v;
    EXPECT_EQ(a->refCount(), 2u);
    v.erase(0);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.at(0), b);
    EXPECT_EQ(v.at(5), nullptr);
  }
  EXPECT_EQ(deaths, 2);
}

TEST(Ref, ObjectAutoreleasedDuringDrainWaitsForTheNextDrain) {
  int deaths = 0;
  struct Chain : Ref {
    Chain(int* d, Ref* next) : d_(d), next_(next) {}
    ~Chain() override { ++*d_; if (next_) next_->autorelease(); }
    int* d_;
    Ref* next_;
  };
  auto* tail = new Probe(&deaths);
  (new Chain(&deaths, tail))->autorelease();
  AutoreleasePool::current().drain();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(AutoreleasePool::current().pending(), 1u);
  AutoreleasePool::current().drain();
  EXPECT_EQ(deaths, 2);
}

TEST(Log, CaptureRecordsLinesWithoutFormatExpansionOfArguments) {
  logcap::clear();
  log("[DB] prepare failed: %s", "100%s sure");
  androidLog(kLogInfo, "main", "value %d", 7);
  auto lines = logcap::lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "[DB] prepare failed: 100%s sure");
  EXPECT_EQ(lines[1].tag, "main");
  EXPECT_TRUE(logcap::contains("value 7"));
}

TEST(Random, SameSeedRepeatsAndRangesAreInclusive) {
  random::seed(42);
  std::vector<int> a, b;
  for (int i = 0; i < 50; ++i) a.push_back(random::between<int>(1, 3));
  random::seed(42);
  for (int i = 0; i < 50; ++i) b.push_back(random::between<int>(1, 3));
  EXPECT_EQ(a, b);
  bool sawLo = false, sawHi = false;
  for (int v : a) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
    sawLo |= v == 1;
    sawHi |= v == 3;
  }
  EXPECT_TRUE(sawLo && sawHi);
  float f = random::between<float>(2.f, 2.f);
  EXPECT_EQ(f, 2.f);
}

TEST(Clock, VirtualClocksAdvanceWithFrames) {
  clock::setWallBase(1700000000);
  clock::advance(0.5);
  clock::advance(0.6);
  EXPECT_EQ(clock::wallSeconds(), 1700000001);
  EXPECT_EQ(clock::steadyNanos(), 1100000000);
  clock::useRealClocks();
  EXPECT_GT(clock::wallSeconds(), 1700000000);
}

TEST(MainThreadQueue, RunsInOrderAndDefersWhatIsQueuedWhileDraining) {
  auto& q = MainThreadQueue::shared();
  q.clear();
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) q.post([&order, i] { order.push_back(i); });
  });
  worker.join();
  q.post([&] { q.post([&] { order.push_back(99); }); });
  EXPECT_EQ(q.drain(), 4u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(q.drain(), 1u);
  EXPECT_EQ(order.back(), 99);
}

TEST(Data, NullMeansEmpty) {
  EXPECT_TRUE(Data().isNull());
  Data d = Data::fromString("abc");
  EXPECT_EQ(d.size(), 3u);
  EXPECT_EQ(d.text(), "abc");
}

#pragma once
// Where a score stands among all players' scores. The server publishes a histogram of total
// scores as buckets (mean score, player count); the manager keeps the latest copy in the file
// "quantileData" of the writable folder, refreshes it at most once per local calendar day
// ("user/quantile?type=total"), and turns a score into a rank fraction below 1 by interpolating
// in the histogram. It also uploads the player's total score ("user/quantile").
//
// A refresh whose reply does not hold a bucket list keeps the buckets it had. A histogram whose
// counts sum to nothing has no rank to give: the answer is -1, as without buckets.
//
// Main thread, except the file write, which runs on the task pool's first queue with its own
// copy of the bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

struct QuantileData {
  int32_t mean = 0;  // the bucket's mean score
  int32_t n = 0;     // players in the bucket
};

// {"mean": mean, "n": n}.
nlohmann::json toJson(const QuantileData& data);
// Each key is taken only when present and an integer in range.
void fromJson(const nlohmann::json& json, QuantileData& data);

class QuantileManager {
 public:
  static constexpr const char* kFileName = "quantileData";
  // The highest rank given.
  static constexpr float kMaxRank = 0.999f;

  // Made on first use and loaded from the file; never freed.
  static QuantileManager* shared();

  // Loads the file ("Invalid quantile file" when it does not decode).
  QuantileManager();

  // Seeds the buckets from config's "buckets" while there is neither a download nor a bucket;
  // then saves.
  void setDefaultConfig(const nlohmann::json& config);
  // Whether the last download was on the current local calendar day.
  bool freqCtrl() const;
  // Refreshes the histogram unless it was refreshed today (then `callback` hears false at once).
  // `callback` (may be empty) hears whether a new histogram was taken.
  void loadQuantile(const std::function<void(bool)>& callback);
  // Sends the score; nothing while an upload is in flight.
  void uploadScore(int score);
  // -1 without buckets, else calculateRank(score).
  float getMyRank(int score);
  // The rank fraction in the histogram, at most kMaxRank; also kept as the last rank.
  float calculateRank(int score);

  const std::vector<QuantileData>& buckets() const { return buckets_; }
  int64_t time() const { return time_; }
  float lastRank() const { return lastRank_; }

 private:
  void load();
  void save() const;
  // Takes the buckets of a list; false when the value is not a list.
  bool takeBuckets(const nlohmann::json& list);

  std::vector<QuantileData> buckets_;
  float lastRank_ = 0;
  bool uploading_ = false;
  int64_t time_ = 0;  // seconds since the epoch of the last successful download, 0 for none
  // Replies that arrive after this manager is gone find it expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

#include "game/progression/big_picture_boxes.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "framework/services/db/user_property.h"
#include "game/progression/coin_manager.h"

namespace {

// A text row: empty when no boxes are due, "{}" while due and not drawn, else the draw as
// {"best": [...], "boxes": [[...], ...], "opened": n}.
constexpr const char* kBoxesKey = "bigPictureBoxes";
constexpr const char* kDueUndrawn = "{}";

// Our own file, yet read as outside data: a box holds one to three items of coins or tools, each
// a positive count.
bool readItems(const nlohmann::json& j, std::vector<RewardItem>& out) {
  if (!j.is_array() || j.empty() || j.size() > 3) return false;
  out.clear();
  for (const nlohmann::json& e : j) {
    RewardItem item;
    item.type = static_cast<VirtualItemType>(-1);
    from_json(e, item);
    if ((item.type != kCoins && !CoinManager::isTool(item.type)) || item.count <= 0) return false;
    out.push_back(item);
  }
  return true;
}

}  // namespace

BigPictureBoxes* BigPictureBoxes::shared() {
  static BigPictureBoxes boxes(zorva::UserProperty::shared(), CoinManager::shared());
  return &boxes;
}

BigPictureBoxes::BigPictureBoxes(zorva::UserProperty* store, CoinManager* coins) : store_(store), coins_(coins) {}

bool BigPictureBoxes::isDue() { return !store_->getString(kBoxesKey).empty(); }

bool BigPictureBoxes::takeLastPiece(int coins, EventWay way) {
  // The piece goes last: its coins are told only once everything else of the write was taken.
  return store_->writeTogether([&] { return store_->set(kBoxesKey, kDueUndrawn) && coins_->takeJigsawPieces(coins, way); });
}

bool BigPictureBoxes::load(BigPictureDraw& draw) {
  const std::string text = store_->getString(kBoxesKey);
  if (text.empty() || text == kDueUndrawn) return false;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  BigPictureDraw read;
  bool ok = j.is_object() && readItems(j.value("best", nlohmann::json()), read.best);
  const nlohmann::json boxes = ok ? j.value("boxes", nlohmann::json()) : nlohmann::json();
  ok = ok && boxes.is_array() && boxes.size() == kBoxCount;
  for (size_t i = 0; ok && i < boxes.size(); ++i) {
    read.boxes.emplace_back();
    ok = readItems(boxes[i], read.boxes.back());
  }
  const nlohmann::json opened = ok ? j.value("opened", nlohmann::json()) : nlohmann::json();
  ok = ok && opened.is_number_integer() && opened.get<int>() >= 0 && opened.get<int>() <= kBoxCount;
  if (!ok) {
    engine::log("[BigPicture] the kept boxes cannot be read; they are drawn again");
    return false;
  }
  read.opened = opened.get<int>();
  draw = std::move(read);
  return true;
}

bool BigPictureBoxes::write(const BigPictureDraw& draw) {
  const nlohmann::json j = {{"best", draw.best}, {"boxes", draw.boxes}, {"opened", draw.opened}};
  return store_->set(kBoxesKey, j.dump());
}

bool BigPictureBoxes::save(const BigPictureDraw& draw) {
  BigPictureDraw fresh = draw;
  fresh.opened = 0;
  if (write(fresh)) return true;
  engine::log("[BigPicture] the drawn boxes not stored");
  return false;
}

bool BigPictureBoxes::openNext() {
  BigPictureDraw draw;
  if (!load(draw) || draw.opened >= static_cast<int>(draw.boxes.size())) return false;
  const int i = draw.opened++;
  const EventWay way = i == 0 ? kWayFree : kWayIaa;
  // The count goes first: items are told as they are stored, and a refused item undoes it all.
  const bool ok = store_->writeTogether([&] {
    if (!write(draw)) return false;
    for (const RewardItem& item : draw.boxes[static_cast<size_t>(i)])
      if (!coins_->add(item.type, item.count, way)) return false;
    return true;
  });
  if (!ok) engine::log("[BigPicture] box %d and its items not stored", i + 1);
  return ok;
}

bool BigPictureBoxes::close() {
  if (!isDue()) return true;
  if (store_->set(kBoxesKey, "")) return true;
  engine::log("[BigPicture] the closed boxes not forgotten");
  return false;
}

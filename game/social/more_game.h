#pragma once
// Cross-promotion of the maker's other games: a board of buttons that each open a game's store
// page and report the tap, and a product table from which store links with referrer parameters
// are made. The rows come from the deployment ("promotion"). Nothing in the game shows the board
// or asks the table yet. GL thread only.
#include <map>
#include <string>
#include <unordered_map>

#include "engine/scene/node.h"

// The promotion table's product types.
using kMoreGameProductType = int;

struct Product {
  kMoreGameProductType type = 0;
  std::string storeId;
  std::string packageId;
  std::string secondId;
  std::string referrerSource;
  std::string referrerMedium;
  std::string urlScheme;  // the product's social-app URL scheme
};

// Read from the deployment on first use; rows that lack a member are left out with a log line,
// so the three game tables always hold the same ids.
const std::map<int, std::string>& kMoreGameButtons();
const std::map<int, std::string>& kMoreGameLinks();
const std::map<int, std::string>& kMoreGameStatSuffixes();
const std::unordered_map<kMoreGameProductType, Product>& kMoreGameProducts();

class MoreGameBase {
 public:
  virtual ~MoreGameBase() = default;
  virtual std::string getEventPrefix() const = 0;
  // Every game's button found below the node opens the game's link, then reports the tap as the
  // event prefix + the game's suffix; a button that is missing is skipped.
  void setupMenu(engine::Node* node);
};

class MoreGameBoard : public engine::Node, public MoreGameBase {
 public:
  static constexpr const char* kLayout = "layout/more_game_board.xml";
  std::string getEventPrefix() const override { return "More_game_board_click_"; }
  bool init() override;
  std::string typeName() const override { return "MoreGameBoard"; }
};

// The store's app-details address with the product's package and its referrer: source, medium and
// the campaign as one parameter, their separators percent-encoded; "" (with a log line) for a type
// not in the table.
std::string getMoreGameProductUrl(kMoreGameProductType type, const std::string& campaign);
// "" for a type not in the table.
std::string getProductPackageName(kMoreGameProductType type);
// The URL scheme of the first product with that package, or "".
std::string getFbInfoByPackageName(const std::string& packageId);

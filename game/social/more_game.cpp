/*
 * Turns the deployment's promotion rows into lookup tables, wires a board's buttons to them and
 * composes store links. Each table is built on its first use and then stays fixed, so the
 * deployment has to be loaded before that. The menu walks the button table and takes link and
 * event suffix from the other two by the same id, while the link and package functions read the
 * separate product table.
 */
#include "game/social/more_game.h"

#include "engine/base/log.h"
#include "framework/services/config/deployment.h"
#include "framework/services/util/json_read.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

using nlohmann::json;

struct Games {
  std::map<int, std::string> buttons, links, suffixes;
};

// A missing or non-array "games" entry gives empty maps for the rest of the process, and the menu
// then wires nothing.
const Games& games() {
  static const Games table = [] {
    Games g;
    const json* rows = zorva::findMember(zorva::deployment().promotion, "games");
    if (!rows || !rows->is_array()) return g;
    for (const json& row : *rows) {
      // A missing id reads as -1 and is caught by the check below; 0 is a valid id.
      const int id = zorva::readInt(row, "id", -1);
      const std::string button = zorva::readString(row, "button"), link = zorva::readString(row, "link"),
                        stat = zorva::readString(row, "stat");
      if (id < 0 || button.empty() || link.empty() || stat.empty()) {
        engine::log("[MoreGame] a promoted game lacks its id, button, link or event; left out");
        continue;
      }
      // The three maps are filled together, which lets setupMenu call at() without a check. When
      // two rows share an id, the later one wins in all three.
      g.buttons[id] = button;
      g.links[id] = link;
      g.suffixes[id] = stat;
    }
    return g;
  }();
  return table;
}

}  // namespace

const std::map<int, std::string>& kMoreGameButtons() { return games().buttons; }
const std::map<int, std::string>& kMoreGameLinks() { return games().links; }
const std::map<int, std::string>& kMoreGameStatSuffixes() { return games().suffixes; }

const std::unordered_map<kMoreGameProductType, Product>& kMoreGameProducts() {
  static const std::unordered_map<kMoreGameProductType, Product> table = [] {
    std::unordered_map<kMoreGameProductType, Product> t;
    const json* rows = zorva::findMember(zorva::deployment().promotion, "products");
    if (!rows || !rows->is_array()) return t;
    for (const json& row : *rows) {
      Product p;
      p.type = zorva::readInt(row, "type", -1);
      p.storeId = zorva::readString(row, "store_id");
      p.packageId = zorva::readString(row, "package");
      p.secondId = zorva::readString(row, "second_id");
      p.referrerSource = zorva::readString(row, "source");
      p.referrerMedium = zorva::readString(row, "medium");
      p.urlScheme = zorva::readString(row, "scheme");
      // Only type and package are required; the other members may be empty and then appear as
      // empty text in a link.
      if (p.type < 0 || p.packageId.empty()) {
        engine::log("[MoreGame] a promoted product lacks its type or package; left out");
        continue;
      }
      // emplace keeps the first row of a type and ignores later ones, the opposite of the games
      // table.
      t.emplace(p.type, std::move(p));
    }
    return t;
  }();
  return table;
}

void MoreGameBase::setupMenu(engine::Node* node) {
  for (const auto& [id, buttonId] : kMoreGameButtons()) {
    auto* button = zorva::findChildById<zorva::FlatButton>(node, buttonId);
    if (!button) continue;
    const std::string link = kMoreGameLinks().at(id);
    const std::string event = getEventPrefix() + kMoreGameStatSuffixes().at(id);
    // Link and event are captured by value, because the callback runs long after these loop
    // variables are gone.
    button->setCallBack([link, event] {
      mellix::openLink(link);
      Stats::onEvent(event);
    });
  }
}

bool MoreGameBoard::init() {
  if (!Node::init()) return false;
  engine::Node* layout = zorva::makeNodeWithXml(this, kLayout, nullptr);
  // A layout that cannot be built still counts as success: the board exists, but is empty and has
  // no size.
  if (!layout) return true;
  setupMenu(layout);
  // The board takes the layout's size and the layout is centred in it: for a 600 by 400 layout its
  // middle sits at 300, 200. The size must be set before the position, which is computed from it.
  setContentSize(layout->getContentSize());
  setAnchorPoint({0.5f, 0.5f});
  layout->setAnchorPoint({0.5f, 0.5f});
  layout->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  return true;
}

std::string getMoreGameProductUrl(kMoreGameProductType type, const std::string& campaign) {
  const auto it = kMoreGameProducts().find(type);
  if (it == kMoreGameProducts().end()) {
    engine::log("[MoreGame] no promoted product of type %d", type);
    return {};
  }
  const Product& p = it->second;
  const std::string base = zorva::readString(zorva::deployment().promotion, "store_details_url");
  // For package p, source s, medium m and campaign c the text after the base is
  // "id=p&referrer=utm_source%3Ds%26utm_medium%3Dm%26utm_campaign%3Dc". The campaign is inserted
  // as given, so callers pass text that is already fit for a URL.
  return base + "id=" + p.packageId + "&referrer=utm_source%3D" + p.referrerSource + "%26utm_medium%3D" +
         p.referrerMedium + "%26utm_campaign%3D" + campaign;
}

std::string getProductPackageName(kMoreGameProductType type) {
  const auto it = kMoreGameProducts().find(type);
  return it == kMoreGameProducts().end() ? std::string() : it->second.packageId;
}

std::string getFbInfoByPackageName(const std::string& packageId) {
  // The table is unordered, so when several products share a package, which one comes first does
  // not follow the order of the rows.
  for (const auto& [type, p] : kMoreGameProducts())
    if (p.packageId == packageId) return p.urlScheme;
  return {};
}

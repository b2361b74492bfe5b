#include "game/social/ad_manager.h"

AdManager* AdManager::shared() {
  static AdManager* const manager = new AdManager();
  return manager;
}

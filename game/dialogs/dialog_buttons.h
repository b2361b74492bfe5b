#pragma once
// Small steps the settings side's dialogs share.
#include <functional>
#include <string>

namespace engine {
class Node;
}

// Installs the click handler on the flat button of that layout id below root; false when there
// is no such button.
bool onButtonClick(engine::Node* root, const std::string& id, std::function<void()> handler);

// Opens the app's store page, or shows the toast "No internet!" while the network status is
// exactly "offline".
void openStoreUnlessOffline();

// The settings side's layouts build, and hold every node their dialogs look up by id.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/ui/layout/xml_layout.h"
#include "settings_support.h"

namespace {

class SettingsLayoutsTest : public settings_test::SettingsTest {};

// Builds each layout without its dialog class, so an id renamed in the XML is reported by name
// here and not as a failed lookup inside a dialog. An id that a dialog starts to look up has to be
// added to its row.
TEST_F(SettingsLayoutsTest, EveryLayoutHoldsTheIdsItsDialogUses) {
  struct Case {
    const char* file;
    // Values filled into the layout while it is built, written as strings even when they are
    // numbers. Layouts that take none get a null object.
    nlohmann::json params;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"layout/setting_dialog.xml",
       {{"height", "0"}},
       {"btn_sound", "btn_music", "btn_vibration", "switcher_sound", "switcher_music", "switcher_vibration",
        "btn_language", "btn_about", "btn_contactUs", "btn_sign", "sign_in_container", "sign_out_container",
        "btn_delete_data", "delete_line"}},
      {"layout/about_dialog.xml",
       nullptr,
       {"version_name", "btn_privacy", "btn_termOfUse", "btn_gdpr", "gdpr_divider", "btn_update"}},
      {"layout/privacy_dialog.xml", nullptr, {"btn_accept"}},
      {"layout/push_update_dialog.xml", nullptr, {"btn_update"}},
      {"layout/update_dialog.xml", nullptr, {"title_padding", "title", "label_msg"}},
      {"layout/back_confirm.xml", nullptr, {"btn_yes", "btn_no"}},
      {"layout/confirm_dialog.xml", nullptr, {"label_msg", "btn_ok"}},
      {"layout/error_dialog.xml", nullptr, {"btn_ok"}},
      {"layout/net_error_dialog.xml", nullptr, {"btn_yes"}},
      {"layout/common/permission_dialog.xml", nullptr, {"btn_setting"}},
      {"layout/picture_view.xml", nullptr, {"pic"}},
      {"layout/sign_in_dialog.xml",
       {{"dialog_height", "830"},
        {"label_offset", "100"},
        {"title_offset", "280"},
        {"apple_btn", "0"},
        {"google_btn_offset", "230"},
        {"fb_btn_offset", "80"}},
       {"desc", "btn_close", "btn_fb", "btn_google"}},
      {"layout/sign_out_dialog.xml", nullptr, {"btn_close", "btn_sign_out"}},
      {"layout/delete_data_dialog.xml", nullptr, {"label_title", "label_content", "btn_yes", "btn_cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The two log checks below look for the absence of text, so lines left by the previous layout
    // would fail the wrong case.
    engine::logcap::clear();
    engine::Node* root = zorva::makeNodeWithXml(scene, c.file, c.params);
    ASSERT_NE(root, nullptr);
    // EXPECT lets the loop go on, so one run lists all the ids a layout lacks.
    for (const std::string& id : c.ids) EXPECT_NE(h.find(id, root), nullptr) << id;
    // Every picture the layout names is kept (the missing fonts of this machine are not).
    EXPECT_FALSE(engine::logcap::contains("cannot load"));
    EXPECT_FALSE(engine::logcap::contains("[Layout]"));
    // Comes last because the lookups need the tree. Removing it keeps the scene from filling up
    // with earlier layouts, and root must not be used afterwards.
    root->removeFromParent();
  }
}

}  // namespace

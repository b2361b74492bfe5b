#pragma once
// The deployment's settings: the addresses and account values that differ between deployments
// and stay out of the code. They come from one file of the assets, read once at launch:
//
//   {"api_base_url": "https://.../api/", "privacy_url": "...", "terms_url": "...",
//    "default_avatar_url": "...", "adjust_event_tokens": {"Game_enter": "abc123", ...}}
//
// Nothing here logs a value: the log names the file and the member, never what it holds.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorva {

constexpr const char* kDeploymentFile = "config/deployment.json";

struct Deployment {
  std::string baseUrl;           // kBaseUrl: the API base address, ending in "/api/"
  std::string privacyUrl;        // kPrivacyUrl: the privacy policy page
  std::string termsUrl;          // kTermsUrl: the user agreement page
  std::string defaultAvatarUrl;  // the avatar of an account without one of its own
  // The key of the old save file "data", read once by the item store ("legacy_save_key").
  std::string legacySaveKey;
  // The password of the hidden cheat dialog, 8 characters ("cheat_password").
  std::string cheatPassword;
  // Pictures are fetched over https only; this lets plain http through to a loopback host
  // (127.0.0.1 or localhost), for tests against a local server ("allow_loopback_http", off).
  bool allowLoopbackHttp = false;
  // The variant puzzles one experiment reply may ask for; what passes it is dropped with a log
  // line ("max_puzzles_per_experiment_reply"). A real reply asks for tens.
  int maxPuzzlesPerExperimentReply = 500;
  // What one downloaded event package may hold once unpacked: its entries and their inflated
  // bytes ("max_event_package_entries", "max_event_package_bytes"); a package over either is
  // refused. Real packages hold tens of files and a few MiB.
  int maxEventPackageEntries = 1000;
  int maxEventPackageBytes = 64 << 20;
  // The feedback service and the file service that stores a message's pictures: their base
  // addresses ("feedback_base_url", "file_service_base_url"), the key that signs a message's time
  // ("feedback_md5_key", 16 characters) and the file service's API key ("file_service_api_key",
  // 16 hex digits). The keys are secrets: never logged.
  std::string feedbackBaseUrl;
  std::string fileServiceBaseUrl;
  std::string feedbackMd5Key;
  std::string fileServiceApiKey;
  // The maker's other games that the cross-promotion board and the product table name
  // ("promotion"): {"store_details_url": ..., "games": [{"id", "button", "link", "stat"}...],
  // "products": [{"type", "store_id", "package", "second_id", "source", "medium", "scheme"}...]}.
  // Kept as read; the game reads its rows.
  nlohmann::json promotion;
  // The numeric id of the game's page on the social network ("fb_page_id").
  std::string fbPageId;
  // The host names of the game's web site, whose https links the game opens ("site_hosts", a
  // list of lower-case texts; the site is reachable under two top-level domains).
  std::vector<std::string> siteHosts;
};

// The settings in force (GL thread). Empty until loadDeployment; tests set members directly.
Deployment& deployment();

// Reads the file through the engine's file utilities and takes every member it understands;
// also hands the attribution tokens to the analytics entry point. A member of the wrong kind is
// skipped with a log line. Answers false when the file is missing or is not a JSON object.
bool loadDeployment(const std::string& path = kDeploymentFile);

inline const std::string& kBaseUrl() { return deployment().baseUrl; }
inline const std::string& kPrivacyUrl() { return deployment().privacyUrl; }
inline const std::string& kTermsUrl() { return deployment().termsUrl; }
inline std::string kFeedbackUrl() { return deployment().feedbackBaseUrl + "/api/v2/feedbackinsert"; }
inline std::string kGetTokenUrl() { return deployment().fileServiceBaseUrl + "/api/v1/token"; }
inline std::string kPreUploadFileUrl() { return deployment().fileServiceBaseUrl + "/api/v1/preUpload"; }
inline std::string kUploadFileUrl() { return deployment().fileServiceBaseUrl + "/api/v1/upload"; }
inline const std::string& kMd5Key() { return deployment().feedbackMd5Key; }

}  // namespace zorva

#pragma once
// game-sim's account and link side of the run from the entry point:
//   --link URL      hands the link to the game as the Java side does, through the exported
//                   openUrl: at the first frame (a cold start, before the home scene is ready)
//                   or, with --link-at S, at S virtual seconds (while playing)
//   --sign-in google|facebook|apple
//                   once the first scene has settled, signs in as the sign-in dialog's button does;
//                   the desktop Java side answers the platform sign-in with an identity, and an
//                   account server on 127.0.0.1 answers the registration and the bind
// Each step prints one "link" or "account" line.
#include <string>

struct SocialRunOptions {
  std::string link;
  double linkAt = -1;  // below 0: at the first frame
  std::string signIn;  // empty: no sign-in
};

namespace socialbot {

// Takes argv[i] (and its value) when it is one of the flags above; usage is set for a bad value.
bool parseArg(int argc, char** argv, int& i, SocialRunOptions& out, bool& usage);
// After the search paths and the desktop Java side, before the launch.
void beforeLaunch(const SocialRunOptions& options);
// After every frame of the run.
void afterFrame(double now);
// Stops the account server.
void end();

}  // namespace socialbot

package com.vorqane.ad;

/** The app-open ad's report to the game: a native method the game's shared library exports. */
final class OpenAd {
  private OpenAd() {}

  static native void onOpenAdClosed();
}

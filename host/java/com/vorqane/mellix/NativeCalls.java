package com.vorqane.mellix;

import org.engine.test.JvmHooks;

/**
 * The JVM suite's way into the game's shared library: loads it as the app does and calls every
 * native method of {@link Mellix} with the signature the app declares, from Java code.
 */
public final class NativeCalls {
  private NativeCalls() {}

  public static void load(String path) {
    System.load(path);
  }

  /** The answers of the native methods that answer, one "name value" a line, texts as code points. */
  public static String answers() {
    return String.join("\n",
        "isMusicOn " + Mellix.isMusicOn(),
        "getUserToken " + JvmHooks.codePoints(Mellix.getUserToken()),
        "getUserId " + Mellix.getUserId(),
        "getAdjustEventToken " + JvmHooks.codePoints(Mellix.getAdjustEventToken("No_such_event")),
        "getAdjustEventToken(null) " + JvmHooks.codePoints(Mellix.getAdjustEventToken(null)),
        "getPrivacyUrl " + JvmHooks.codePoints(Mellix.getPrivacyUrl()));
  }

  /**
   * Every native method that takes text, with text outside the Basic Multilingual Plane (and a
   * U+0000), with the empty text and with null in each text position; answers how many calls
   * returned normally.
   */
  public static int sendTexts() {
    String outsideBmp = "a" + '\u0000' + "\u00E9" + new String(Character.toChars(0x1F600)) + "\u20AC"
        + new String(Character.toChars(0x10FFFF));
    String[] texts = {outsideBmp, "", null, "{\"k\":\"" + new String(Character.toChars(0x1F600)) + "\"}"};
    int calls = 0;
    for (String t : texts) {
      Mellix.trackFirebaseToken(t);
      Mellix.getAdjustEventToken(t);
      Mellix.openUrl(t);
      Mellix.onFacebookSignInRsp(t, t, t, t);
      Mellix.onGoogleSignInRsp(t, t, t, t);
      Mellix.onImagePicked(t, 0);
      Mellix.onImagePicked(t, 1);
      Mellix.onImagePicked(t, 2);
      Mellix.reportKDEventWithParams(t, t);
      Mellix.reportKDEventWithParams("Java_event", t);
      Mellix.reportKDEvent(t);
      calls += 11;
    }
    Mellix.trackFirebaseAnalyticsId();
    Mellix.onImageSaved(0);
    Mellix.onImageSaved(-1);
    return calls + 3;
  }
}

package org.engine.lib;

import org.engine.test.JvmHooks;

/** The engine's Java helper for device queries, in its desktop form. */
public final class EngineHelper {
  private EngineHelper() {}

  /**
   * The display-cutout insets in pixels (bottom, left, right, top), from the system property
   * "engine.safeInsets" as four comma-separated integers; no cutout when it is not set.
   */
  public static int[] getSafeInsets() {
    JvmHooks.enter("getSafeInsets");
    String[] parts = System.getProperty("engine.safeInsets", "0,0,0,0").split(",");
    int[] insets = new int[parts.length];
    for (int i = 0; i < parts.length; i++) insets[i] = Integer.parseInt(parts[i].trim());
    return insets;
  }
}

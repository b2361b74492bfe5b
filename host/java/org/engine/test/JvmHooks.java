package org.engine.test;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

/**
 * What the JVM test suite needs of the Java side beyond its real methods: a record of every call
 * that arrived, a switch that makes every method throw, and a few ways to look at text as Java
 * sees it. Every method of the desktop Java classes starts with {@link #enter}.
 */
public final class JvmHooks {
  private static final List<String> calls = new ArrayList<>();
  private static boolean throwing;
  private static String lastText = "";

  private JvmHooks() {}

  /** Records "method(arg,arg)" and throws when the switch is on. */
  public static void enter(String method, Object... args) {
    StringBuilder line = new StringBuilder(method).append('(');
    for (int i = 0; i < args.length; i++) {
      if (i > 0) line.append(',');
      line.append(args[i]);
      if (args[i] instanceof String) lastText = (String) args[i];
    }
    calls.add(line.append(')').toString());
    if (throwing) throw new IllegalStateException("failing on purpose: " + method);
  }

  /** The calls recorded so far, one a line, and forgets them. */
  public static String takeCalls() {
    String all = String.join("\n", calls);
    calls.clear();
    return all;
  }

  public static void setThrowing(boolean on) {
    throwing = on;
  }

  public static void setProperty(String key, String value) {
    System.setProperty(key, value);
  }

  /** The code points of the last text argument, as "U+1F600 U+0041". */
  public static String lastTextCodePoints() {
    return codePoints(lastText);
  }

  /** The code points of a text, as "U+1F600 U+0041"; "null" for the null string. */
  public static String codePoints(String text) {
    if (text == null) return "null";
    StringBuilder out = new StringBuilder();
    text.codePoints().forEach(cp -> {
      if (out.length() > 0) out.append(' ');
      out.append(String.format("U+%04X", cp));
    });
    return out.toString();
  }

  /** Remote-configuration texts built here from code points, for the way from Java to native. */
  public static void putSampleTexts() {
    String outsideBmp = "a" + '\u0000' + "\u00E9" + new String(Character.toChars(0x1F600)) + "\u20AC"
        + new String(Character.toChars(0x10FFFF));
    System.setProperty("mellix.config.text_outside_bmp", outsideBmp);
    System.setProperty("mellix.config.lone_surrogate", "x\uD83Dy");
  }

  /** Every public static method of a class as "name signature", sorted, one a line. */
  public static String staticMethods(String className) throws ClassNotFoundException {
    List<String> out = new ArrayList<>();
    for (Method m : Class.forName(className).getDeclaredMethods()) {
      int mod = m.getModifiers();
      if (!Modifier.isStatic(mod) || !Modifier.isPublic(mod)) continue;
      StringBuilder sig = new StringBuilder("(");
      for (Class<?> p : m.getParameterTypes()) sig.append(code(p));
      sig.append(')').append(code(m.getReturnType()));
      out.add(m.getName() + " " + sig);
    }
    out.sort(null);
    return String.join("\n", out);
  }

  private static String code(Class<?> type) {
    if (type == void.class) return "V";
    if (type == boolean.class) return "Z";
    if (type == byte.class) return "B";
    if (type == int.class) return "I";
    if (type == long.class) return "J";
    if (type == float.class) return "F";
    if (type == double.class) return "D";
    if (type.isArray()) return "[" + code(type.getComponentType());
    return "L" + type.getName().replace('.', '/') + ";";
  }
}

// The desktop stand-in for the phone app's host class: every method the native side calls, each
// recording its call and answering plausibly (device facts from the JVM, no real ads or dialogs).
package org.linkgame.host;

import java.io.File;
import java.net.InetAddress;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Date;
import java.util.List;
import java.util.Locale;
import java.util.TimeZone;
import java.util.UUID;

public class QZUtil {
    // One entry per call: the method name and its arguments, separated by RECORD_SEPARATOR.
    public static final String RECORD_SEPARATOR = "\u001f";
    private static final List<String> calls = new ArrayList<>();

    // Ad networks of the desktop: ready only when a test or the desktop window says so; "showing"
    // lasts until dismissAds() (the phone's interstitial covers the game until closed).
    private static boolean cbReady = false;
    private static boolean admobReady = false;
    private static boolean cbShowing = false;
    private static boolean admobShowing = false;

    // The native side (native methods registered by the library).
    public native void nativeInitOnGL();
    public native void nativePauseOnGL();
    public native void nativeResumeOnGL();
    // The player declined the rating prompt for good.
    public native void doNeverRateGL();
    public native String nativeGetCBAppIDOnUI();
    public native String nativeGetCBAppSignatureOnUI();
    public native String nativeGetAdmobIDUI();

    private static synchronized void record(String name, String... args) {
        StringBuilder b = new StringBuilder(name);
        for (String a : args) {
            b.append(RECORD_SEPARATOR).append(a == null ? "<null>" : a);
        }
        calls.add(b.toString());
    }

    // ---- controls of the desktop and the tests ----
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }
    public static synchronized void setAdsReady(boolean chartboost, boolean admob) {
        cbReady = chartboost;
        admobReady = admob;
    }
    public static synchronized void dismissAds() {
        cbShowing = false;
        admobShowing = false;
    }

    // ---- dialogs, pages and sharing ----
    public void doConfirmURLOnGL(String title, String text, String url, String yes, String no) {
        record("doConfirmURLOnGL", title, text, url, yes, no);
    }
    public void doRateOnGL(String appName, String appUrl) {
        record("doRateOnGL", appName, appUrl);
    }
    public void doMsgBoxOnGL(String title, String text) {
        record("doMsgBoxOnGL", title, text);
        System.err.println("MSGBOX (Java host): " + title + ": " + text);
    }
    public void doShowMoreAppsGL(String url) {
        record("doShowMoreAppsGL", url);
    }
    // The desktop keeps what would be shared: the screenshot and its text in a "shared" folder
    // beside the screenshot, under one name of the time of sharing.
    public void doShareScreenGL(String text, String path) {
        File shot = new File(path);
        String kept = "";
        try {
            File folder = new File(shot.getAbsoluteFile().getParentFile(), "shared");
            if (!folder.isDirectory() && !folder.mkdirs()) {
                throw new java.io.IOException("cannot create " + folder);
            }
            String stem = new SimpleDateFormat("yyyy-MM-dd_HH-mm-ss_SSS").format(new Date());
            File picture = new File(folder, stem + ".jpg");
            java.nio.file.Files.copy(shot.toPath(), picture.toPath(), java.nio.file.StandardCopyOption.REPLACE_EXISTING);
            java.nio.file.Files.write(new File(folder, stem + ".txt").toPath(),
                                      (text + "\n").getBytes(java.nio.charset.StandardCharsets.UTF_8));
            kept = picture.getPath();
        } catch (java.io.IOException e) {
            System.err.println("QZUtil: sharing failed: " + e.getMessage());
        }
        record("doShareScreenGL", text, path, Boolean.toString(shot.isFile()), kept);
    }
    // What the rating prompt's "never" does on the phone: tell the native side.
    public void declineRating() {
        record("declineRating");
        doNeverRateGL();
    }

    // ---- storage ----
    public boolean hasSDCard() {
        record("hasSDCard");
        return new File(getSDCardPathQuietly()).isDirectory();
    }
    public String getSDCardPath() {
        record("getSDCardPath");
        return getSDCardPathQuietly();
    }
    private static String getSDCardPathQuietly() {
        return System.getProperty("java.io.tmpdir");
    }

    // ---- ads ----
    public synchronized boolean isShowingCBGL() { record("isShowingCBGL"); return cbShowing; }
    public synchronized boolean isShowingAdmobGL() { record("isShowingAdmobGL"); return admobShowing; }
    public synchronized boolean canShowCBGL() { record("canShowCBGL"); return cbReady && !cbShowing; }
    public synchronized boolean canShowAdmobGL() { record("canShowAdmobGL"); return admobReady && !admobShowing; }
    public synchronized void doShowCBGL() { record("doShowCBGL"); cbShowing = cbReady; }
    public synchronized void doShowAdmobGL() { record("doShowAdmobGL"); admobShowing = admobReady; }

    // ---- app and device facts (system properties "qz.*" override them) ----
    private static String prop(String name, String fallback) {
        String v = System.getProperty(name);
        return v == null || v.isEmpty() ? fallback : v;
    }
    public String getAppID() { record("getAppID"); return prop("qz.appId", "org.linkgame.desktop"); }
    public String getDeviceID() {
        record("getDeviceID");
        String host;
        try {
            host = InetAddress.getLocalHost().getHostName();
        } catch (Exception e) {
            host = "desktop";
        }
        return prop("qz.deviceId", UUID.nameUUIDFromBytes(host.getBytes()).toString());
    }
    public String getAppVersionName() { record("getAppVersionName"); return prop("qz.appVersion", "3.406"); }
    public String getAppTitle() { record("getAppTitle"); return prop("qz.appTitle", "linkgame"); }
    public String getAndroidOSType() { record("getAndroidOSType"); return System.getProperty("os.name"); }
    public String getAndroidOSVersion() { record("getAndroidOSVersion"); return System.getProperty("os.version"); }
    public String getManufacturer() { record("getManufacturer"); return prop("qz.manufacturer", "desktop"); }
    public String getAndroidModelType() { record("getAndroidModelType"); return System.getProperty("os.arch"); }
    public String getExeFile() { record("getExeFile"); return prop("qz.exeFile", System.getProperty("java.class.path")); }
    public String getLanguage() { record("getLanguage"); return Locale.getDefault().getLanguage(); }
    public String getCountry() { record("getCountry"); return Locale.getDefault().getCountry(); }
    public String getTimezoneInMinute() {
        record("getTimezoneInMinute");
        return Integer.toString(TimeZone.getDefault().getOffset(System.currentTimeMillis()) / 60000);
    }
    public String getLocaleDate() { record("getLocaleDate"); return new SimpleDateFormat("yyyy-MM-dd").format(new Date()); }
    public String getLocaleTime() { record("getLocaleTime"); return new SimpleDateFormat("HH:mm:ss").format(new Date()); }
    public String getLocaleWeekDay() { record("getLocaleWeekDay"); return new SimpleDateFormat("EEEE", Locale.US).format(new Date()); }

    // ---- desktop extras for the bridge's generic calls (no host method of the phone uses these) ----
    public String joinTexts(String a, String b) { record("joinTexts", a, b); return a + "+" + b; }
    public boolean sameTexts(String a, String b) { record("sameTexts", a, b); return a.equals(b); }
    public String describeNumber(int n, String label) { record("describeNumber", Integer.toString(n), label); return label + "=" + n; }
    public void throwOnPurpose() { record("throwOnPurpose"); throw new IllegalStateException("thrown on purpose"); }
}

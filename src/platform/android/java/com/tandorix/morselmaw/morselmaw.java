package com.tandorix.morselmaw;

/**
 * The host class the game library calls by name: static methods looked up with their JNI
 * signatures, and the native methods the library exports. Loading the class loads the
 * library ("libmorselmaw.so" on the library path). What the host does behind each call is
 * a {@link HostServices}; the activity installs its own before the surface exists.
 *
 * <p>The renderer drives the game: {@link #onSurfaceCreated} when a drawing surface (and a
 * new drawing context) exists, {@link #onDrawFrame} for every frame, {@link #onPause} and
 * {@link #onResume} with the activity. Rendering runs continuously: when the game covers
 * itself with a host screen it stops drawing but keeps its frames, so the outcomes the host
 * reports are picked up by the next frame.
 */
public final class morselmaw {
    static {
        System.loadLibrary("morselmaw");
    }

    private static volatile HostServices services = new HostServices() {};

    private morselmaw() {}

    public static void setServices(HostServices s) {
        services = s != null ? s : new HostServices() {};
    }

    public static HostServices services() {
        return services;
    }

    // ---- the renderer ----

    /**
     * Where the packaged data is (folders in search order, separated by ':'), the writable
     * folder, and the game server ("": the game's own).
     */
    public static void configure(String assets, String writable, String server) {
        nativeConfigure(assets, writable, server);
    }

    public static boolean onSurfaceCreated(int width, int height) {
        return nativeInit(width, height);
    }

    public static void onDrawFrame() {
        nativeRender();
    }

    public static void onPause() {
        nativeOnPause();
    }

    public static void onResume() {
        nativeOnResume();
    }

    // ---- called by the game ----

    public static String getLanguageJNI() {
        return services.language();
    }

    public static String getUrlSchemeParamsJNI() {
        return services.urlSchemeParams();
    }

    public static String getPushTokenJNI() {
        return services.pushToken();
    }

    public static boolean isConnected() {
        return services.isConnected();
    }

    public static boolean fbIsConnectedJNI() {
        return services.socialConnected();
    }

    public static void fbConnectJNI() {
        services.socialConnect();
    }

    public static void fbDisconnectJNI() {
        services.socialDisconnect();
    }

    public static void fbShareJNI(String message, String title, String recipients) {
        services.socialShare(message, title, recipients);
    }

    public static boolean fbShareRequestPublishPermissionJNI() {
        return services.publishPermission();
    }

    public static void fbShareLevelPlayJNI(String level) {
        services.publishLevelPlay(level);
    }

    public static void trackJNI(String event, String value1, String value2) {
        services.track(event, value1, value2);
    }

    public static void openUrlJNI(String url) {
        services.openUrl(url);
    }

    public static boolean appIsInstalledJNI(String id, String packageName) {
        return services.appIsInstalled(id, packageName);
    }

    public static void forceUpdateJNI(String message) {
        services.forceUpdate(message);
    }

    // ---- exported by the library ----

    public static native void setDeviceOrientation(String orientation);

    public static native void fbConnectStatusCallback(String accessToken);

    public static native void fbShareSuccess();

    public static native void fbShareCancel();

    private static native void nativeConfigure(String assets, String writable, String server);

    private static native boolean nativeInit(int width, int height);

    private static native void nativeRender();

    private static native void nativeOnPause();

    private static native void nativeOnResume();
}

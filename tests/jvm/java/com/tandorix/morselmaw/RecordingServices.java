package com.tandorix.morselmaw;

import java.util.ArrayList;
import java.util.List;

/**
 * A host whose answers the test sets and whose calls it reads back, one line per call
 * ("track levelStart|12|1"). Its social login reports a token at once, on the calling
 * thread; its share reports success from a thread of its own, as an SDK's callback would.
 */
public final class RecordingServices implements HostServices {
    private static final List<String> calls = new ArrayList<>();

    public static volatile String pushToken = "";
    public static volatile String urlSchemeParams = "";
    public static volatile boolean connected = true;
    public static volatile boolean socialConnected = false;
    public static volatile boolean publishPermission = false;
    public static volatile String installedPackage = "";
    public static volatile String loginToken = "";
    public static volatile boolean shareSucceeds = true;

    private static synchronized void record(String line) {
        calls.add(line);
    }

    /** The calls since the last take, one per line. */
    public static synchronized String take() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void install() {
        morselmaw.setServices(new RecordingServices());
    }

    /** The orientation as a device would report it, from a thread of the host's. */
    public static void rotate(String orientation) throws InterruptedException {
        Thread t = new Thread(() -> morselmaw.setDeviceOrientation(orientation));
        t.start();
        t.join();
    }

    @Override
    public String pushToken() {
        record("pushToken");
        return pushToken;
    }

    @Override
    public String urlSchemeParams() {
        record("urlSchemeParams");
        return urlSchemeParams;
    }

    @Override
    public boolean isConnected() {
        record("isConnected");
        return connected;
    }

    @Override
    public boolean socialConnected() {
        record("socialConnected");
        return socialConnected;
    }

    @Override
    public void socialConnect() {
        record("socialConnect");
        morselmaw.fbConnectStatusCallback(loginToken);
    }

    @Override
    public void socialDisconnect() {
        record("socialDisconnect");
    }

    @Override
    public void socialShare(String message, String title, String recipients) {
        record("socialShare " + message + "|" + title + "|" + recipients);
        Thread t = new Thread(() -> {
            if (shareSucceeds) {
                morselmaw.fbShareSuccess();
            } else {
                morselmaw.fbShareCancel();
            }
        });
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    @Override
    public boolean publishPermission() {
        record("publishPermission");
        return publishPermission;
    }

    @Override
    public void publishLevelPlay(String level) {
        record("publishLevelPlay " + level);
    }

    @Override
    public void track(String event, String value1, String value2) {
        record("track " + event + "|" + value1 + "|" + value2);
    }

    @Override
    public void openUrl(String url) {
        record("openUrl " + url);
    }

    @Override
    public boolean appIsInstalled(String id, String packageName) {
        record("appIsInstalled " + id + "|" + packageName);
        return packageName.equals(installedPackage);
    }

    @Override
    public void forceUpdate(String message) {
        record("forceUpdate " + message);
    }

    @Override
    public void webViewShow(int x, int y, int width, int height) {
        record("webViewShow " + x + "," + y + "," + width + "," + height);
    }

    @Override
    public void webViewLoad(String text) {
        record("webViewLoad " + text);
    }

    @Override
    public void webViewRemove() {
        record("webViewRemove");
    }
}

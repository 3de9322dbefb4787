package com.tandorix.morselmaw;

import java.util.Locale;

/**
 * What the host application does behind the game's host calls. An Android build supplies
 * one backed by the social network's SDK, the analytics service, the web view widget and
 * the store; these defaults are what a host without them answers: no social login, no
 * analytics, no push token, reachable, nothing installed. Called on the thread the game
 * calls from (the render thread); outcomes go back through the static native methods of
 * {@link morselmaw}, from any thread.
 */
public interface HostServices {
    default String language() {
        return Locale.getDefault().getLanguage();
    }

    default String urlSchemeParams() {
        return "";
    }

    default String pushToken() {
        return "";
    }

    default boolean isConnected() {
        return true;
    }

    default boolean socialConnected() {
        return false;
    }

    /** Starts the login; its outcome is reported with fbConnectStatusCallback. */
    default void socialConnect() {
        morselmaw.fbConnectStatusCallback("");
    }

    /** Logs out; the new state is reported with fbConnectStatusCallback. */
    default void socialDisconnect() {
        morselmaw.fbConnectStatusCallback("");
    }

    /** Opens the invitation dialog; reports fbShareSuccess or fbShareCancel. */
    default void socialShare(String message, String title, String recipients) {
        morselmaw.fbShareCancel();
    }

    default boolean publishPermission() {
        return false;
    }

    default void publishLevelPlay(String level) {}

    default void track(String event, String value1, String value2) {}

    default void openUrl(String url) {}

    default boolean appIsInstalled(String id, String packageName) {
        return false;
    }

    /** A mandatory update: the host takes over with the message. */
    default void forceUpdate(String message) {}

    /** The web view: placed over a rectangle in pixels from the top-left, then loads. */
    default void webViewShow(int x, int y, int width, int height) {}

    default void webViewLoad(String text) {}

    default void webViewRemove() {}
}

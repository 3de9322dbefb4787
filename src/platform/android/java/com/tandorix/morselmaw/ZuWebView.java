package com.tandorix.morselmaw;

/**
 * The web view over the game, as the game library reaches it: one current view handed out
 * by {@link #getZuWebView}, placed, loaded and removed through its instance methods. The
 * widget itself is the host's {@link HostServices}.
 */
public final class ZuWebView {
    private static ZuWebView current;

    private boolean shown;

    private ZuWebView() {}

    public static synchronized Object getZuWebView() {
        if (current == null) current = new ZuWebView();
        return current;
    }

    public static synchronized boolean isShown() {
        return current != null && current.shown;
    }

    public void displayWebView(int x, int y, int width, int height) {
        shown = true;
        morselmaw.services().webViewShow(x, y, width, height);
    }

    public void updateURL(String text) {
        morselmaw.services().webViewLoad(text);
    }

    public void removeWebView() {
        shown = false;
        morselmaw.services().webViewRemove();
    }
}

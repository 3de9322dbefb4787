package com.tandorix.bare;

/**
 * A host class that lacks most of the game's methods: one answers, one has another
 * signature than the game's, one throws.
 */
public final class bare {
    private bare() {}

    public static String getPushTokenJNI() {
        return "bare-token";
    }

    /** Not the game's "()Z". */
    public static boolean isConnected(int retries) {
        return false;
    }

    public static boolean appIsInstalledJNI(String id, String packageName) {
        throw new IllegalStateException("no package manager");
    }
}

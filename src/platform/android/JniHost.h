#pragma once
// The engine's host calls answered by a Java virtual machine: each lookup asks the JVM for
// the static (or instance) method by class path, name and JNI signature, and a call runs it
// with the arguments converted to Java values. Texts cross as Java strings made from the
// UTF-16 form of the game's UTF-8 (so characters beyond the basic plane survive, which the
// JVM's own "modified UTF-8" would mangle); the local references made for one call are
// released after it. Objects the host hands out (the web view) are kept as global
// references and named by a number; the same Java object always gets the same number.
//
// A Java exception thrown by a host method is logged and cleared, and the call gives its
// default, as a missing method would. Calls need the calling thread attached to the JVM
// (the host's render thread is); from any other thread they do nothing and log it.
#include <jni.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Host.h"

namespace eng::android {

class JniHost final : public HostBackend {
public:
    explicit JniHost(JavaVM* vm) : mVm(vm) {}
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    HostFunction resolve(const std::string& cls, const std::string& name,
                         const std::string& signature, bool instance) override;

    JavaVM* vm() const { return mVm; }
    // The calling thread's environment, nullptr when it is not attached.
    JNIEnv* env() const;
    // Objects handed out and still held.
    size_t heldObjects() const;

    // Game text to a Java string and back (a null Java string reads as "").
    static jstring toJava(JNIEnv* env, const std::string& utf8);
    static std::string fromJava(JNIEnv* env, jstring text);

private:
    HostValue call(const std::string& cls, const std::string& name, const std::string& signature,
                   bool instance, const HostArgs& args);
    HostObject hold(JNIEnv* env, jobject object);
    jobject held(int64_t id) const;

    JavaVM* mVm = nullptr;
    mutable std::mutex mMutex;  // the table of held objects
    std::vector<std::pair<int64_t, jobject>> mObjects;
    int64_t mNextId = 1;
};

// Installs (or, with nullptr, removes) the JVM as the engine's host; JNI_OnLoad calls it
// when the host loads the library. Installing again after Host::reset() is allowed.
void installJvmHost(JavaVM* vm);
JniHost* jvmHost();

}  // namespace eng::android

#pragma once
// Intrusive reference counting for everything the engine shares: nodes, actions,
// textures, HTTP requests. The count is observable on purpose: callers use it to learn
// whether a callback released an object (the parent dropped it) while they held it.
#include <cstdint>
#include <utility>

namespace eng {

class Counted {
public:
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    virtual ~Counted() = default;

    void retain() { ++mRefs; }
    // Deletes the object when the last reference goes.
    void release() {
        if (--mRefs == 0) delete this;
    }
    int32_t refCount() const { return mRefs; }

private:
    int32_t mRefs = 0;
};

// Owning handle; a raw pointer is a borrowed one. `Ref<T>::adopt` is not needed: a new
// object starts at zero and the first Ref takes it.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : mPtr(p) {
        if (mPtr) mPtr->retain();
    }
    Ref(const Ref& o) : Ref(o.mPtr) {}
    Ref(Ref&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    ~Ref() { reset(); }

    Ref& operator=(Ref o) noexcept {
        std::swap(mPtr, o.mPtr);
        return *this;
    }
    void reset() {
        if (mPtr) std::exchange(mPtr, nullptr)->release();
    }
    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool operator==(const Ref& o) const { return mPtr == o.mPtr; }
    bool operator!=(const Ref& o) const { return mPtr != o.mPtr; }
    bool operator==(const T* p) const { return mPtr == p; }
    bool operator!=(const T* p) const { return mPtr != p; }

private:
    T* mPtr = nullptr;
};

template <typename T, typename... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace eng

#pragma once
// TRefPtr<T>: holds one reference of a reference-counted object and drops it when the holder ends.
// T is anything with AddRef and Release: TRefCounted and its heirs, TDibHeader, the picture cache
// entries. What Release does at the last reference (delete, or only stop holding) is T's business.
//
// Whether a raw pointer already carries a reference for the holder is said where it is taken:
// - Adopt(p) takes over a reference the caller holds (a new object's first one, or one handed
//   out by a Find... or Open... call) and adds none;
// - Share(p) adds a reference of its own; whatever the caller held stays with the caller.
// Copies add a reference of their own, moves hand the one reference on, and Detach hands it back
// as a raw pointer. The holder lets go of the object before releasing it, so a destructor that
// runs from that release finds the holder already empty or already holding the new object.
// Main thread only, like the counts themselves.

#include <concepts>
#include <cstddef>
#include <utility>

template <class T>
class TRefPtr {
public:
    TRefPtr() = default;
    TRefPtr(std::nullptr_t) {}

    [[nodiscard]] static TRefPtr Adopt(T* object) { return TRefPtr(object); }
    [[nodiscard]] static TRefPtr Share(T* object) {
        if (object)
            object->AddRef();
        return TRefPtr(object);
    }

    TRefPtr(const TRefPtr& other) : mObject(other.mObject) {
        if (mObject)
            mObject->AddRef();
    }
    TRefPtr(TRefPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    // From a holder of a derived class, on the same terms.
    template <class U>
    requires std::convertible_to<U*, T*> TRefPtr(const TRefPtr<U>& other) : TRefPtr(Share(other.Get())) {}
    template <class U>
    requires std::convertible_to<U*, T*> TRefPtr(TRefPtr<U>&& other)
    noexcept : mObject(other.Detach()) {}

    // By value: the new reference is taken before the old one goes, which also makes assigning a
    // holder to itself harmless.
    TRefPtr& operator=(TRefPtr other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }

    ~TRefPtr() { Reset(); }

    // Drops the reference held, if any; the holder is empty from then on.
    void Reset() {
        if (T* old = std::exchange(mObject, nullptr))
            old->Release();
    }
    // Gives the reference to the caller, who must release it; the holder is empty from then on.
    [[nodiscard]] T* Detach() { return std::exchange(mObject, nullptr); }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

    friend bool operator==(const TRefPtr& a, const TRefPtr& b) { return a.mObject == b.mObject; }
    friend bool operator==(const TRefPtr& a, std::nullptr_t) { return a.mObject == nullptr; }

private:
    explicit TRefPtr(T* object) : mObject(object) {}

    T* mObject = nullptr;
};

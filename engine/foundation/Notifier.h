#pragma once
// Observer links. A notifier announces something to every listener that joined it, highest
// priority first (equal priorities in an order fixed at random when they joined). Either side may
// be destroyed at any time: each knows the other, and whichever goes first unlinks both.
//
// During a broadcast a listener may remove itself or any other listener, or be destroyed, and the
// notifier itself may be destroyed: entries are erased at once (so the tree and its RandomBit
// draws stay as if no broadcast ran), and a broadcast whose cursor stands on an erased entry
// moves it on first, so an erased entry is never served. A listener added during a broadcast is
// served in it only when its entry lands among those not yet served. Main thread only.

#include "engine/foundation/RefCounted.h"
#include "engine/foundation/RefPtr.h"
#include "engine/foundation/SortedTree.h"

#include <cstdint>
#include <memory>
#include <vector>

class TListener;

struct TNotifierEntry {
    TListener* listener;
    int32_t priority;
};

// The listeners of one notifier, ascending by priority.
class TNotifierEntryTree : public TKeyedTree<TNotifierEntry> {
public:
    int CompareKeys(const TNotifierEntry& a, const TNotifierEntry& b) const override {
        return a.priority < b.priority ? -1 : (b.priority < a.priority ? 1 : 0);
    }
};

class TNotifier {
public:
    TNotifier() = default;
    TNotifier(const TNotifier&) = delete; // listeners point back at this notifier
    TNotifier& operator=(const TNotifier&) = delete;
    // Makes every listener forget this notifier.
    virtual ~TNotifier();

    virtual bool IsEnabled() const { return mEnabled != 0; }
    // While disabled, broadcasts serve nobody.
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }

    // Listeners currently linked.
    int32_t ListenerCount() const;
    bool HasListener(const TListener* listener) const;
    // Every listener forgets this notifier; the entries go.
    void DetachAll();

protected:
    // Enters the listener under its current priority and links it back. A listener is added at
    // most once; adding it again does nothing.
    void Add(TListener* listener);
    // Unlinks both sides; a listener that was not added is ignored.
    void Remove(TListener* listener);
    // Calls Dispatch for every enabled listener, highest priority first.
    void BroadcastRaw(const void* argument);
    virtual void Dispatch(TListener* listener, const void* argument) = 0;

private:
    friend class TListener;
    // The running broadcasts (they nest when a listener broadcasts again). Each one's cursor, the
    // next entry it serves, lives here so that erasing an entry can move it off first. Every
    // running broadcast holds a reference, so the record outlives a notifier destroyed by one of
    // its listeners and tells the broadcasts to end without touching it.
    struct TBroadcastWalks : TRefCounted {
        std::vector<TNotifierEntryTree::Node*> cursors; // outermost first
        bool notifierGone = false;
    };
    TNotifierEntryTree::Node* FindEntry(const TListener* listener) const;
    void EraseEntry(TNotifierEntryTree::Node* node);

    std::unique_ptr<TNotifierEntryTree> mEntries;
    int32_t mEnabled = 1;
    TRefPtr<TBroadcastWalks> mWalks; // made by the first broadcast
};

class TListener {
public:
    TListener() = default;
    TListener(const TListener&) = delete; // notifiers hold this address
    TListener& operator=(const TListener&) = delete;
    // Leaves every notifier it joined.
    virtual ~TListener();

    virtual bool IsEnabled() const { return mEnabled != 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    // Read by a notifier once, when the listener is added.
    int32_t Priority() const { return mPriority; }
    void SetPriority(int32_t priority) { mPriority = priority; }

    // Leaves every notifier it joined, in address order.
    void ForgetAll();
    int32_t NotifierCount() const { return mNotifiers ? mNotifiers->Count() : 0; }

private:
    friend class TNotifier;
    void Join(TNotifier* notifier);
    void Leave(TNotifier* notifier);

    std::unique_ptr<TOrderedTree<TNotifier*>> mNotifiers;
    int32_t mPriority = 0;
    int32_t mEnabled = 1;
};

// A listener for one kind of notification; the receiving class implements Notify.
template <class T>
class TListenerOf : public TListener {
public:
    virtual void Notify(T argument) = 0;
};

// A notifier for one kind of notification: Broadcast(value) calls each listener's Notify(value).
template <class T>
class TNotifierOf : public TNotifier {
public:
    void Add(TListenerOf<T>* listener) { TNotifier::Add(listener); }
    void Remove(TListenerOf<T>* listener) { TNotifier::Remove(listener); }
    void Broadcast(T argument) { BroadcastRaw(&argument); }

protected:
    void Dispatch(TListener* listener, const void* argument) override {
        static_cast<TListenerOf<T>*>(listener)->Notify(*static_cast<const T*>(argument));
    }
};

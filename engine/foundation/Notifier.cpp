#include "engine/foundation/Notifier.h"

TNotifier::~TNotifier() {
    DetachAll();
    // A listener destroyed this notifier inside a broadcast: those broadcasts end without touching it.
    if (mWalks)
        mWalks->notifierGone = true;
}

TNotifierEntryTree::Node* TNotifier::FindEntry(const TListener* listener) const {
    if (!mEntries || !listener)
        return nullptr;
    for (auto* cursor = mEntries->FirstNode(); cursor;) {
        auto* node = mEntries->Next(cursor);
        if (node->value.listener == listener)
            return node;
    }
    return nullptr;
}

void TNotifier::EraseEntry(TNotifierEntryTree::Node* node) {
    // A broadcast about to serve this entry goes on with the one after it.
    if (mWalks)
        for (auto& cursor : mWalks->cursors)
            if (cursor == node)
                mEntries->Prev(cursor);
    mEntries->Erase(node);
}

void TNotifier::Add(TListener* listener) {
    if (!listener || FindEntry(listener))
        return;
    if (!mEntries)
        mEntries = std::make_unique<TNotifierEntryTree>();
    mEntries->InsertValue({listener, listener->Priority()});
    listener->Join(this);
}

void TNotifier::Remove(TListener* listener) {
    auto* node = FindEntry(listener);
    if (!node)
        return;
    EraseEntry(node);
    listener->Leave(this);
}

void TNotifier::DetachAll() {
    if (!mEntries)
        return;
    for (auto* cursor = mEntries->LastNode(); cursor;) {
        auto* node = mEntries->Prev(cursor);
        node->value.listener->Leave(this);
    }
    if (mWalks)
        for (auto& cursor : mWalks->cursors)
            cursor = nullptr;
    mEntries->Clear();
}

int32_t TNotifier::ListenerCount() const { return mEntries ? mEntries->Count() : 0; }

bool TNotifier::HasListener(const TListener* listener) const { return FindEntry(listener) != nullptr; }

void TNotifier::BroadcastRaw(const void* argument) {
    if (!IsEnabled() || !mEntries)
        return;
    if (!mWalks)
        mWalks = TRefPtr<TBroadcastWalks>::Adopt(new TBroadcastWalks);
    const TRefPtr<TBroadcastWalks> walks = mWalks; // outlives this notifier, should a listener end it
    const size_t depth = walks->cursors.size();
    walks->cursors.push_back(mEntries->LastNode());
    // Inner broadcasts have removed their cursors by the time this one ends, exceptions included.
    struct TWalkEnd {
        TBroadcastWalks& walks;
        ~TWalkEnd() { walks.cursors.pop_back(); }
    } walkEnd{*walks};

    // The cursor moves past an entry before it is served, so the listener being served may remove
    // itself or go; EraseEntry moves the cursor off any other entry that goes. The cursor is read
    // from the record each time: a nested broadcast may have moved the vector's storage.
    while (walks->cursors[depth]) {
        auto* node = mEntries->Prev(walks->cursors[depth]);
        TListener* listener = node->value.listener;
        if (listener->IsEnabled()) {
            Dispatch(listener, argument);
            if (walks->notifierGone)
                return;
        }
    }
}

TListener::~TListener() { ForgetAll(); }

void TListener::Join(TNotifier* notifier) {
    if (!mNotifiers)
        mNotifiers = std::make_unique<TOrderedTree<TNotifier*>>();
    if (!mNotifiers->Find(notifier))
        mNotifiers->InsertValue(notifier);
}

void TListener::Leave(TNotifier* notifier) {
    if (!mNotifiers)
        return;
    if (auto* node = mNotifiers->Find(notifier))
        mNotifiers->Erase(node);
}

void TListener::ForgetAll() {
    while (mNotifiers && mNotifiers->Count() > 0) {
        TNotifier* notifier = mNotifiers->FirstNode()->value;
        notifier->Remove(this);
        Leave(notifier); // in case the notifier no longer knew this listener
    }
}

#include "engine/foundation/Notifier.h"

TNotifier::~TNotifier() { DetachAll(); }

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
    if (mBroadcastDepth > 0) {
        // A broadcast's cursor may stand on this entry; unlink it once the broadcast is over.
        node->value.listener = nullptr;
        mHasMarkedEntries = true;
    } else {
        mEntries->Erase(node);
    }
    listener->Leave(this);
}

void TNotifier::DetachAll() {
    if (!mEntries)
        return;
    for (auto* cursor = mEntries->LastNode(); cursor;) {
        auto* node = mEntries->Prev(cursor);
        TListener* listener = node->value.listener;
        node->value.listener = nullptr;
        if (listener)
            listener->Leave(this);
    }
    if (mBroadcastDepth > 0)
        mHasMarkedEntries = true;
    else
        mEntries->Clear();
}

int32_t TNotifier::ListenerCount() const {
    int32_t n = 0;
    if (mEntries)
        for (const TNotifierEntry& entry : *mEntries)
            if (entry.listener)
                ++n;
    return n;
}

bool TNotifier::HasListener(const TListener* listener) const { return FindEntry(listener) != nullptr; }

void TNotifier::Sweep() {
    mHasMarkedEntries = false;
    for (auto* cursor = mEntries->FirstNode(); cursor;) {
        auto* node = mEntries->Next(cursor);
        if (!node->value.listener)
            mEntries->Erase(node);
    }
}

void TNotifier::BroadcastRaw(const void* argument) {
    if (!IsEnabled() || !mEntries)
        return;
    struct TDepthScope {
        TNotifier* notifier;
        explicit TDepthScope(TNotifier* n) : notifier(n) { ++notifier->mBroadcastDepth; }
        ~TDepthScope() {
            if (--notifier->mBroadcastDepth == 0 && notifier->mHasMarkedEntries)
                notifier->Sweep();
        }
    } scope(this);

    // The cursor moves past an entry before it is served; removed entries are marked, not erased,
    // so the cursor never stands on a destroyed node.
    for (auto* cursor = mEntries->LastNode(); cursor;) {
        auto* node = mEntries->Prev(cursor);
        TListener* listener = node->value.listener;
        if (listener && listener->IsEnabled())
            Dispatch(listener, argument);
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

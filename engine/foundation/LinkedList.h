#pragma once
// A circular doubly linked list of values whose nodes come from the block pools. The head's
// previous node is the last node. Value types are copied in; a copy that throws frees its new node
// and leaves the list as it was. Main thread only.

#include "engine/foundation/BlockPool.h"

#include <cstdint>
#include <new>
#include <utility>

template <class T>
class TLinkedList {
public:
    struct Node {
        Node* next;
        Node* prev;
        T value;
    };

    TLinkedList() = default;
    TLinkedList(const TLinkedList& other) { CopyConstruct(other); }
    TLinkedList& operator=(const TLinkedList& other) {
        Assign(other);
        return *this;
    }
    ~TLinkedList() { FreeNodes(); }

    int32_t Count() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }
    Node* Head() const { return mHead; }
    Node* Last() const { return mHead ? mHead->prev : nullptr; }

    // Appends a copy of every value of `other`, in order (this list must be empty).
    void CopyConstruct(const TLinkedList& other) {
        Node* node = other.mHead;
        for (int32_t i = 0; i < other.mCount; ++i, node = node->next)
            Append(node->value);
    }

    // Makes this list a copy of `other`; on a failed copy the old contents are put back.
    void Assign(const TLinkedList& other) {
        if (mHead == other.mHead)
            return;
        Node* oldHead = mHead;
        int32_t oldCount = mCount;
        mHead = nullptr;
        mCount = 0;
        try {
            CopyConstruct(other);
        } catch (...) {
            FreeNodes();
            mHead = oldHead;
            mCount = oldCount;
            throw;
        }
        if (oldHead)
            FreeRing(oldHead);
    }

    // Links a copy of value after `node`. Null in an empty list makes a ring of one; null in a
    // non-empty list appends after the last node rather than dropping the ring.
    Node* InsertAfter(Node* node, const T& value) {
        if (!node && mHead)
            node = mHead->prev;
        Node* fresh = MakeNode(value);
        if (!node) {
            fresh->next = fresh->prev = fresh;
            mHead = fresh;
        } else {
            fresh->prev = node;
            fresh->next = node->next;
            node->next->prev = fresh;
            node->next = fresh;
        }
        ++mCount;
        return fresh;
    }

    // Links a copy of value before `node`; before the head (or null in an empty list) it becomes head.
    Node* InsertBefore(Node* node, const T& value) {
        if (!node) {
            if (mHead)
                node = mHead;
            else
                return InsertAfter(nullptr, value);
        }
        Node* fresh = MakeNode(value);
        fresh->next = node;
        fresh->prev = node->prev;
        node->prev->next = fresh;
        node->prev = fresh;
        if (node == mHead)
            mHead = fresh;
        ++mCount;
        return fresh;
    }

    Node* Append(const T& value) { return mHead ? InsertAfter(mHead->prev, value) : InsertAfter(nullptr, value); }
    Node* Prepend(const T& value) { return InsertBefore(mHead, value); }

    // Unlinks and frees the node, clearing the caller's reference.
    void RemoveAt(Node*& node) {
        if (node == mHead)
            mHead = node->next == node ? nullptr : node->next;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        DestroyNode(node);
        --mCount;
        node = nullptr;
    }
    void RemoveFirst() {
        Node* node = mHead;
        if (node)
            RemoveAt(node);
    }
    void RemoveLast() {
        Node* node = Last();
        if (node)
            RemoveAt(node);
    }

    // The node at 0-based index i, walking from the nearer end; null outside 0..count-1.
    Node* NodeAt(int32_t i) const {
        if (i < 0 || i >= mCount)
            return nullptr;
        if (mCount + 1 - i < i)
            return Walk(mHead->prev, mCount - 1, i);
        return Walk(mHead, 0, i);
    }

    // From a node standing at index `from`, follows links until index `to`, in one direction only.
    static Node* Walk(Node* node, int32_t from, int32_t to) {
        if (from < to) {
            for (uint32_t steps = uint32_t(to) - uint32_t(from); steps > 0; --steps)
                node = node->next;
        } else {
            for (uint32_t steps = uint32_t(from) - uint32_t(to); steps > 0; --steps)
                node = node->prev;
        }
        return node;
    }

    // The value at the cursor node; the cursor moves on, to null after the last node.
    T* NextValue(Node*& cursor) const {
        Node* node = cursor;
        cursor = node->next == mHead ? nullptr : node->next;
        return &node->value;
    }

    // Frees every node of a ring, starting at `node`.
    static void FreeRing(Node* node) {
        Node* stop = node;
        do {
            Node* next = node->next;
            DestroyNode(node);
            node = next;
        } while (node != stop);
    }

    // Frees every node and leaves the list empty and usable.
    void FreeNodes() {
        Node* head = mHead;
        mHead = nullptr;
        mCount = 0;
        if (head)
            FreeRing(head);
    }

    // Range-for over the values, head to last.
    class Iterator {
    public:
        Iterator(Node* node, Node* head) : mNode(node), mHead(head) {}
        T& operator*() const { return mNode->value; }
        Iterator& operator++() {
            mNode = mNode->next == mHead ? nullptr : mNode->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return mNode != other.mNode; }

    private:
        Node* mNode;
        Node* mHead;
    };
    Iterator begin() const { return Iterator(mHead, mHead); }
    Iterator end() const { return Iterator(nullptr, mHead); }

private:
    static Node* MakeNode(const T& value) {
        void* memory = PoolAlloc(sizeof(Node));
        try {
            Node* node = static_cast<Node*>(memory);
            new (&node->value) T(value);
            return node;
        } catch (...) {
            PoolFree(memory, sizeof(Node));
            throw;
        }
    }
    static void DestroyNode(Node* node) {
        node->value.~T();
        PoolFree(node, sizeof(Node));
    }

    int32_t mCount = 0;
    Node* mHead = nullptr;
};
